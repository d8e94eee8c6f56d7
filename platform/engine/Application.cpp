/*
 * Holds process-wide state in file-level variables and static members: the data and asset folders,
 * the link opener and the quit flag. The data folder is chosen on first use unless a caller sets
 * it earlier. A link has to pass IsOpenableUrl before it reaches the installed opener, and
 * quitting is only a flag that a caller must poll.
 */
#include "platform/engine/Application.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"

#include <cstdlib>
#include <filesystem>

namespace kw {

namespace fs = std::filesystem;

namespace {
// Empty means not chosen yet.
std::string g_dataPath;
std::string g_assetsPath = KERNELWORKS_ASSET_DIR;
std::function<bool(const std::string&)> g_opener;
bool g_quit = false;

std::string DefaultDataPath() {
    // XDG base directories: $XDG_DATA_HOME, else ~/.local/share.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable set to an empty text counts as unset. With only HOME=/home/player the result is
    // /home/player/.local/share/kernelworks; the temporary folder is the last resort.
    fs::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "kernelworks").string();
}
} // namespace

int Application::targetFrameRate = 60;
bool Application::isHeadless = false;
bool Application::runInBackground = false;
bool Application::isFocused = true;
bool Application::isPaused = false;

std::string Application::persistentDataPath() {
    if (g_dataPath.empty()) SetPersistentDataPath("");
    return g_dataPath;
}

bool Application::SetPersistentDataPath(const std::string& path) {
    std::string p = path.empty() ? DefaultDataPath() : path;
    std::string problem;
    if (!DataFiles::MakeFolder(p, problem)) {
        Log::Error("Application", "cannot create the data folder " + p + ": " + problem);
        // The path is kept even on failure, so persistentDataPath does not try again and log the
        // same error on each call.
        g_dataPath = p;
        return false;
    }
    g_dataPath = p;
    return true;
}

std::string Application::assetsPath() {
    // Read on every call, and it wins over SetAssetsPath.
    if (const char* env = std::getenv("KERNELWORKS_ASSETS"); env && *env) return env;
    return g_assetsPath;
}
void Application::SetAssetsPath(const std::string& path) { g_assetsPath = path; }

const std::string& Application::identifier() {
    static const std::string id = "com.kernelworks.popcorn";
    return id;
}

const std::string& Application::version() {
    static const std::string v = "0.1.0";
    return v;
}

bool Application::IsOpenableUrl(const std::string& url) {
    static const char* schemes[] = {"http://", "https://", "market://", "itms-apps://", "itms-appss://"};
    if (url.size() > MAX_URL_LENGTH) return false;
    for (const char* s : schemes) {
        const std::size_t start = std::char_traits<char>::length(s);
        if (url.rfind(s, 0) != 0 || url.size() <= start) continue;
        // Control characters and spaces never belong in a URL we hand to the system.
        for (unsigned char c : url)
            if (c <= 0x20 || c == 0x7f) return false;
        // "https://store.example@other.example/" goes to other.example: no user information before the host.
        const std::size_t authorityEnd = url.find_first_of("/?#", start);
        return url.find('@', start) >= authorityEnd;
    }
    return false;
}

bool Application::OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Application",
                     "refused to open a URL that is not an http, https or store link of at most " +
                         std::to_string(MAX_URL_LENGTH) + " bytes with no user name before its host",
                     TextExcerpt(url, 120));
        return false;
    }
    // The opener's own result is passed on. With no opener the link is only logged, and that
    // counts as success.
    if (g_opener) return g_opener(url);
    Log::Message("Application", "open URL", url);
    return true;
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { g_opener = std::move(opener); }

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ClearQuit() { g_quit = false; }

} // namespace kw
