/*
 * Turns resource paths into files below the assets folder, parses them, and keeps templates and
 * settings records for later callers. A request for plain JSON or a record passes the path check,
 * then FileFor, then ParseJsonFile, which words what is wrong; Fail logs that text and stores it
 * for LastError. Records must also declare the expected type before the header's Load fills and
 * caches them. The caches hold shared pointers, so an unload can tell from the count what is still
 * in use. UnloadUnusedAssets only sets a flag, and the dropping waits for RunRequestedUnload.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/Application.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace kw {

namespace {
std::map<std::string, std::shared_ptr<const TemplateDocument>>& Cache() {
    static std::map<std::string, std::shared_ptr<const TemplateDocument>> c;
    return c;
}
// Holds the latest failure and is not reset by a later success, so read it only after a call has
// reported failure.
std::string g_lastError;
bool g_unloadRequested = false; // UnloadUnusedAssets waits for the frame's end

void Fail(const std::string& msg) {
    g_lastError = msg;
    Log::Error("Resources", msg);
}

bool SafeResourcePath(const std::string& p) {
    // Resource paths are names inside the asset folder, never a way out of it.
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    // Whole parts are compared: "Stage/../Menu" is refused although it would stay inside, while
    // "a..b" passes.
    for (auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}
} // namespace

std::string DescribeJsonPosition(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool Resources::IsResourcePath(const std::string& resourcePath) {
    return SafeResourcePath(resourcePath);
}

// Makes no check itself: joining an absolute path would replace the folder in front of it, so
// callers test the path first. The extension is appended as text, so "Stage.1" becomes
// "Stage.1.json" and keeps its own dot.
std::string Resources::FileFor(const std::string& resourcePath) {
    return (std::filesystem::path(Application::assetsPath()) / "Resources" / (resourcePath + ".json"))
        .string();
}

bool Resources::Exists(const std::string& resourcePath) {
    return SafeResourcePath(resourcePath) && std::filesystem::exists(FileFor(resourcePath));
}

std::shared_ptr<const TemplateDocument> Resources::LoadTemplate(const std::string& resourcePath) {
    // The lookup can precede the path check because only paths that passed it are ever stored.
    // Failures are not stored, so a file added later is found by the next call.
    if (auto it = Cache().find(resourcePath); it != Cache().end()) return it->second;
    if (!SafeResourcePath(resourcePath)) {
        Fail("\"" + resourcePath + "\" is not a resource path");
        return nullptr;
    }
    std::string error;
    auto doc = TemplateDocument::FromFile(FileFor(resourcePath), resourcePath, error);
    if (!doc) {
        Fail(error);
        return nullptr;
    }
    Cache()[resourcePath] = doc;
    return doc;
}

// Nothing is cached here: each call reads the file again and hands the caller its own document.
std::optional<nlohmann::json> Resources::LoadJson(const std::string& resourcePath) {
    if (!SafeResourcePath(resourcePath)) {
        Fail("\"" + resourcePath + "\" is not a resource path");
        return std::nullopt;
    }
    nlohmann::json doc;
    std::string error;
    if (!ParseJsonFile(FileFor(resourcePath), doc, error)) {
        Fail(error + " (resource \"" + resourcePath + "\")");
        return std::nullopt;
    }
    return doc;
}

// Reads a JSON file; on failure sets error to "<file>: <place>: <what> (<what the file is>)".
bool ReadJsonFile(const std::string& file, const std::string& what, nlohmann::json& out, std::string& error) {
    if (Resources::ParseJsonFile(file, out, error)) return true;
    error += " (" + what + ")";
    return false;
}

GameObject* Resources::Instantiate(const std::string& resourcePath, Transform* parent) {
    // This local pointer keeps the document alive while it is instantiated, even if the cache lets
    // go of it meanwhile.
    auto doc = LoadTemplate(resourcePath);
    if (!doc) return nullptr;
    return doc->Instantiate(*SceneManager::GetActiveScene(), parent);
}

bool Resources::ParseJsonFile(const std::string& file, nlohmann::json& out, std::string& error) {
    // A folder opens as an empty stream and a link loop fails like a missing file: say what each is.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    // A missing file may set ec too; it is let through so that the failed open below can report it
    // as missing.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        error =
            file + ": cannot open it: " +
            (ec == std::errc::too_many_symbolic_link_levels ? std::string("it is a loop of symbolic links")
                                                            : ec.message());
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        error = file + ": is a folder, not a file";
        return false;
    }
    // Binary mode keeps the bytes as they are on disk, so the parser's offset matches the file
    // when it is turned into a line and column.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file +
                (status.type() == std::filesystem::file_type::not_found ? ": missing" : ": cannot open it");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Every error of the JSON library (a number too large for a double is one) is named with its place.
    if (auto fault = ParseJsonText(text, out)) {
        error =
            file + ": " + DescribeJsonPosition(text, fault->offset) + ": malformed JSON: " + fault->reason;
        return false;
    }
    return true;
}

namespace {
// The type is part of the key because the stored pointer has lost it: Load casts back to the same
// type it looked up.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& RecordCache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> c;
    return c;
}

// The "type" a document declares, or empty for documents that declare none (templates, scenes).
std::string DeclaredType(const nlohmann::json& doc) {
    if (!doc.is_object()) return {};
    auto it = doc.find("type");
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}
} // namespace

std::shared_ptr<void>& Resources::CachedRecord(std::type_index type, const std::string& resourcePath) {
    // A new key gets an empty slot, which Load fills only on success. Map references survive other
    // insertions but not the erasing of their entry, so the caches must not be cleared while a
    // slot is in use. An empty slot has a use count of 0, so an unload leaves it in place.
    return RecordCache()[{type, resourcePath}];
}

void Resources::ReportRecordError(const std::string& resourcePath, const std::string& error) {
    Fail(FileFor(resourcePath) + ": " + error);
}

void Resources::ReportRecordWarning(const std::string& warning) {
    Log::Warning("Resources", warning);
}

std::optional<nlohmann::json> Resources::LoadTyped(const std::string& resourcePath, std::string_view type) {
    auto doc = LoadJson(resourcePath);
    if (!doc) return std::nullopt;
    std::string declared = DeclaredType(*doc);
    if (declared != type) {
        Fail(FileFor(resourcePath) + ": is " +
             (declared.empty() ? "not a settings record" : "a " + declared) + ", not a " + std::string(type) +
             " (its \"type\" field)");
        return std::nullopt;
    }
    return doc;
}

std::vector<std::string> Resources::FindDocuments(const std::string& resourcePath, std::string_view type) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    if (!resourcePath.empty() && !SafeResourcePath(resourcePath)) {
        Fail("\"" + resourcePath + "\" is not a resource path");
        return found;
    }
    fs::path root = fs::path(Application::assetsPath()) / "Resources";
    std::vector<fs::path> files;
    std::error_code ec;
    if (!resourcePath.empty() && fs::is_regular_file(FileFor(resourcePath), ec))
        files.push_back(FileFor(resourcePath));
    fs::path folder = resourcePath.empty() ? root : root / resourcePath;
    // The error_code overloads keep a bad entry from throwing. The increment overwrites what
    // is_regular_file left in ec, so an unreadable entry is passed over and only a failed step
    // ends the walk, keeping the files found so far.
    if (fs::is_directory(folder, ec))
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    for (const fs::path& file : files) {
        nlohmann::json doc;
        std::string error;
        if (!ParseJsonFile(file.string(), doc, error)) {
            // This also sets LastError, although the search goes on and may still succeed.
            Fail(error + "; passed over while looking for " + std::string(type) + " records");
            continue;
        }
        if (DeclaredType(doc) != type) continue;
        // Reverses FileFor, so that the result can be passed to Load: "Prefab/Stage/Stage_0.json"
        // below the root becomes "Prefab/Stage/Stage_0". The generic form has forward slashes, as
        // the path check requires.
        fs::path rel = fs::relative(file, root, ec);
        rel.replace_extension();
        found.push_back(rel.generic_string());
    }
    // Sorting must come first, since unique removes only neighbouring duplicates.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Reads the file anew, past the record cache, and returns the reason without logging it or
// changing LastError.
std::string Resources::WhyNotARecord(const std::string& resourcePath, std::string_view type) {
    if (!SafeResourcePath(resourcePath)) return "\"" + resourcePath + "\" is not a resource path";
    const std::string file = FileFor(resourcePath);
    nlohmann::json doc;
    std::string error;
    if (!ParseJsonFile(file, doc, error)) return error;
    if (!doc.is_object())
        return file + ": the document is " + std::string(doc.type_name()) + ", not a " + std::string(type) +
               " record (an object with \"type\": \"" + std::string(type) + "\")";
    const std::string declared = DeclaredType(doc);
    if (declared == type) return {};
    std::string why = file + ": its \"type\" is ";
    if (declared.empty())
        why += "missing";
    else
        why.append("\"").append(TextExcerpt(declared, 60)).append("\"");
    return why.append(", not \"").append(type).append("\"");
}

const std::string& Resources::LastError() { return g_lastError; }
namespace {
std::vector<std::function<size_t()>>& Unloaders() {
    static std::vector<std::function<size_t()>> u;
    return u;
}
} // namespace

void Resources::ClearCache() {
    // Callers that still hold a document or record keep their old object, while the next load
    // creates a separate new one.
    Cache().clear();
    RecordCache().clear();
    // A clip kept from before would still point into the folder it was read from.
    for (auto& unload : Unloaders())
        unload();
    g_unloadRequested = false;
}

void Resources::AddUnusedAssetsUnloader(std::function<size_t()> unloader) {
    Unloaders().push_back(std::move(unloader));
}

void Resources::UnloadUnusedAssets() {
    g_unloadRequested = true;
}

size_t Resources::RunRequestedUnload() {
    if (!g_unloadRequested) return 0;
    // Cleared before the work, so a request made by an unloader during this run is kept for the
    // next one.
    g_unloadRequested = false;
    return UnloadUnusedAssetsNow();
}

size_t Resources::UnloadUnusedAssetsNow() {
    // An entry held by the cache and one caller has a count of 2 and stays; at 1 it goes. Both
    // caches are emptied of such entries before the unloaders run, so assets released with them
    // can be dropped in the same pass.
    size_t dropped = DropUnusedEntries(Cache()) + DropUnusedEntries(RecordCache());
    for (auto& unload : Unloaders())
        dropped += unload();
    return dropped;
}

} // namespace kw
