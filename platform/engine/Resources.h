#pragma once
// Loads documents by resource path ("Prefab/Stage/Stage_0" is assets/Resources/Prefab/Stage/Stage_0.json)
// and caches them; errors name the file and the place.
#include "platform/engine/RecordFields.h"
#include "platform/engine/TemplateDocument.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace kw {

class GameObject;
class Transform;

// A settings record type: a described record with the name its documents declare in their "type" field,
// e.g. {"type": "TavlinSettings", "verboseLogging": false, ...}.
template <class T>
concept SettingsRecord = DescribedRecord<T> && requires {
    { T::SETTINGS_TYPE } -> std::convertible_to<std::string_view>;
};

// A settings record that the publisher edits declares READ_FIELD_BY_FIELD: a value it cannot use costs that
// value (a warning, the default), not the whole record.
template <class T>
concept FieldByFieldRecord = SettingsRecord<T> && requires {
    T::READ_FIELD_BY_FIELD;
};

// What a search for the one record of a type found: none, one, or more than one (which is not the one).
template <class T> struct SettingsLookup {
    std::shared_ptr<T> record;      // set only when exactly one was found
    std::vector<std::string> paths; // resource paths of every record found
    bool None() const { return paths.empty(); }
    bool Many() const { return paths.size() > 1; }
    bool Found() const { return record != nullptr; }
};

class Resources {
  public:
    // The settings record of type T in the document at resourcePath; nullptr, and an error naming the
    // file, when it is missing, malformed, of another type or has a bad field. Records are loaded once and
    // shared: every caller in the process gets the same object, changes included.
    template <SettingsRecord T> static std::shared_ptr<T> Load(const std::string& resourcePath);
    // Every record of type T under resourcePath: the document of that name and every document in the
    // folder of that name and below; "" searches all resources. Documents of other types are passed over;
    // broken ones are reported and passed over. Sorted by resource path.
    template <SettingsRecord T>
    static std::vector<std::shared_ptr<T>> LoadAll(const std::string& resourcePath);
    // LoadAll, told apart into none, exactly one, and more than one.
    template <SettingsRecord T> static SettingsLookup<T> LoadOne(const std::string& resourcePath);

    // Why the document at resourcePath is not a record of this type (missing, a folder, a link loop,
    // malformed, not an object, another "type"), naming the file; empty when it is one.
    static std::string WhyNotARecord(const std::string& resourcePath, std::string_view type);
    // Resource paths of the documents under resourcePath that declare this type (see LoadAll).
    static std::vector<std::string> FindDocuments(const std::string& resourcePath, std::string_view type);
    // Parses a whole file; every error of the JSON library (syntax, a number too large for a double, bad
    // UTF-8) becomes false and an error naming the file and the place.
    static bool ParseJsonFile(const std::string& file, nlohmann::json& out, std::string& error);

    static std::shared_ptr<const TemplateDocument> LoadTemplate(const std::string& resourcePath);
    // A plain JSON asset (settings and lists); nullopt and a logged error when missing or malformed.
    static std::optional<nlohmann::json> LoadJson(const std::string& resourcePath);
    static std::string FileFor(const std::string& resourcePath);
    // A name inside the asset folder: not empty, not absolute, no "..", no backslash.
    static bool IsResourcePath(const std::string& resourcePath);
    static bool Exists(const std::string& resourcePath);

    // Instantiates a template into the active scene.
    static GameObject* Instantiate(const std::string& resourcePath, Transform* parent = nullptr);

    static const std::string& LastError();
    // Forgets every cached document and record, and every asset of the other kinds (clips, ...) that
    // nothing outside its cache holds: an asset folder swapped since (a test's, an update's) is read anew.
    static void ClearCache();
    // Drops every cached document and record that nothing outside the cache holds any more, and asks each
    // other kind of cached asset (clips, ...) to do the same; the next load reads them again. Returns how
    // many were dropped.
    static size_t UnloadUnusedAssetsNow();
    // The same at the end of this frame, once the objects destroyed in it (and a scene switched away
    // from) have let go of theirs.
    static void UnloadUnusedAssets();
    // The frame loop's end: carries out a requested unload; returns how many were dropped.
    static size_t RunRequestedUnload();
    // A cache of another asset kind joins UnloadUnusedAssets; the function drops what only it holds and
    // returns how many.
    static void AddUnusedAssetsUnloader(std::function<size_t()> unloader);

  private:
    // The document at resourcePath, checked to declare the type; logs and returns nullopt otherwise.
    static std::optional<nlohmann::json> LoadTyped(const std::string& resourcePath, std::string_view type);
    static std::shared_ptr<void>& CachedRecord(std::type_index type, const std::string& resourcePath);
    static void ReportRecordError(const std::string& resourcePath, const std::string& error);
    static void ReportRecordWarning(const std::string& warning);
};

template <SettingsRecord T> std::shared_ptr<T> Resources::Load(const std::string& resourcePath) {
    std::shared_ptr<void>& slot = CachedRecord(typeid(T), resourcePath);
    if (slot) return std::static_pointer_cast<T>(slot);
    auto doc = LoadTyped(resourcePath, T::SETTINGS_TYPE);
    if (!doc) return nullptr;
    auto record = std::make_shared<T>();
    if constexpr (FieldByFieldRecord<T>) {
        FieldWarnings warnings;
        ReadFieldByField(*record, *doc, FileFor(resourcePath), warnings, "type");
        for (const std::string& warning : warnings)
            ReportRecordWarning(warning);
        slot = record;
        return record;
    }
    ReferenceResolver none; // settings hold no references to scene objects
    try {
        ReadRecord(*record, *doc, none, "type");
    } catch (const FieldError& e) {
        ReportRecordError(resourcePath, e.what());
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        ReportRecordError(resourcePath, e.what());
        return nullptr;
    }
    slot = record;
    return record;
}

template <SettingsRecord T>
std::vector<std::shared_ptr<T>> Resources::LoadAll(const std::string& resourcePath) {
    std::vector<std::shared_ptr<T>> out;
    for (const std::string& path : FindDocuments(resourcePath, T::SETTINGS_TYPE))
        if (auto r = Load<T>(path)) out.push_back(std::move(r));
    return out;
}

template <SettingsRecord T> SettingsLookup<T> Resources::LoadOne(const std::string& resourcePath) {
    SettingsLookup<T> lookup;
    std::vector<std::shared_ptr<T>> all;
    for (const std::string& path : FindDocuments(resourcePath, T::SETTINGS_TYPE))
        if (auto r = Load<T>(path)) {
            all.push_back(std::move(r));
            lookup.paths.push_back(path);
        }
    if (all.size() == 1) lookup.record = all[0];
    return lookup;
}

// Erases the entries of a cache of shared pointers that only the cache holds; returns how many.
template <class Map> size_t DropUnusedEntries(Map& cache) {
    size_t dropped = 0;
    for (auto it = cache.begin(); it != cache.end();)
        if (it->second.use_count() == 1) {
            it = cache.erase(it);
            ++dropped;
        } else
            ++it;
    return dropped;
}

// Turns nlohmann's byte offset into "line L, column C" of the text.
std::string DescribeJsonPosition(const std::string& text, size_t byteOffset);
// Reads and parses a JSON file; on failure sets error to "<file>: <place>: <what>" (what names the
// document, for a missing file) and returns false.
bool ReadJsonFile(const std::string& file, const std::string& what, nlohmann::json& out, std::string& error);

} // namespace kw
