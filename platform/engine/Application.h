#pragma once
// Application-wide services: data folder, identifier, frame rate, URL opening, quit and pause state.
#include <cstddef>
#include <functional>
#include <string>

namespace kw {

class Application {
public:
    static std::string persistentDataPath();
    // Creates the folder if needed; an empty path means the XDG data home choice.
    static bool SetPersistentDataPath(const std::string& path);
    static std::string assetsPath();
    static void SetAssetsPath(const std::string& path);
    static const std::string& identifier();
    static const std::string& version();

    static int targetFrameRate;
    static bool isHeadless;
    static bool runInBackground;

    // Longer links are refused: no store link needs 2 KB, and a log line should not carry one.
    static constexpr std::size_t MAX_URL_LENGTH = 2048;
    // Only http, https and store schemes are opened; anything else is refused and logged.
    static bool OpenURL(const std::string& url);
    // Also refuses spaces and control characters, links over MAX_URL_LENGTH and user information before the
    // host ("https://store.example@other.example/" goes to other.example).
    static bool IsOpenableUrl(const std::string& url);
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    static void Quit();
    static bool quitRequested();
    static void ClearQuit();
    static bool isFocused;
    static bool isPaused;
};

} // namespace kw
