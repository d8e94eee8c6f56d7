#pragma once
// Keeps the player's records under string keys in one JSON file that survives a kill at any instant.
#include <nlohmann/json.hpp>

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace kw {

// Records go through nlohmann::json, so any T with to_json/from_json can be stored.
// Every Save rewrites the whole file: a temp file in the same folder is written, synced and renamed over
// the old one, and the old one becomes <name>.bak. A file that does not parse is never deleted: it is
// renamed to <name>.corrupt-<UTC stamp> and the backup is used instead. The file holds one compact record
// a line, so its size follows its records', however deep they nest.
class SaveSerializer {
  public:
    // Records of the file under other keys than ownKeys are kept for whoever wrote them, up to
    // FOREIGN_RECORDS_LIMIT bytes in all (in key order); the rest are dropped with one warning. Without
    // ownKeys every record is kept.
    static constexpr std::size_t FOREIGN_RECORDS_LIMIT = 64 * 1024;

    // Reads the file now; a missing file is a fresh start.
    explicit SaveSerializer(std::string path, std::vector<std::string> ownKeys = {});
    // Says how many saves failed at the end, if the last ones did.
    ~SaveSerializer();
    SaveSerializer(const SaveSerializer&) = delete;
    SaveSerializer& operator=(const SaveSerializer&) = delete;

    // Stores the record and writes the file; false means the reason has been logged. A value that cannot
    // become JSON text (a string that is not UTF-8) is refused; when only the write failed the record is
    // kept in memory, so the session goes on with it and the next successful save writes it.
    template <class T> bool Save(const std::string& key, const T& value) {
        nlohmann::json record;
        try {
            record = value;
        } catch (const std::exception& e) {
            ReportUnstorable(key, e.what());
            return false;
        }
        return Store(key, std::move(record));
    }

    // The stored record, or fallback when there is none. A record that does not convert to T is logged
    // with the file and key, and left in the file untouched.
    template <class T> T Load(const std::string& key, const T& fallback) const {
        std::lock_guard lock(_mutex);
        auto it = _records.find(key);
        if (it == _records.end()) return fallback;
        try {
            return it->template get<T>();
        } catch (const std::exception& e) {
            ReportIllTyped(key, e.what());
            return fallback;
        }
    }

    bool HasKey(const std::string& key) const;
    // True when the key was there and the file without it has been written.
    bool DeleteKey(const std::string& key);

    const std::string& Path() const { return _path; }
    std::string BackupPath() const { return _path + BACKUP_SUFFIX; }

    static constexpr const char* BACKUP_SUFFIX = ".bak";
    static constexpr const char* TEMP_SUFFIX = ".tmp";
    static constexpr const char* CORRUPT_SUFFIX = ".corrupt-";

  private:
    bool Store(const std::string& key, nlohmann::json record);
    bool WriteLocked();
    bool WriteFailed(const std::string& reason);
    void ReadAtStart();
    void LimitForeignRecords();
    void ReportUnstorable(const std::string& key, const char* what) const;
    void ReportIllTyped(const std::string& key, const char* what) const;

    std::string _path;
    std::vector<std::string> _ownKeys;
    // False while an unusable main file could not be moved aside, so it never replaces the good backup.
    bool _rotateBackup = true;
    bool _folderReady = false;
    // Writes that failed since the last one that worked, and why the latest did.
    long long _failedWrites = 0;
    std::string _failureReason;
    nlohmann::json _records = nlohmann::json::object();
    mutable std::mutex _mutex;
};

} // namespace kw
