#include "platform/save/SaveSerializer.h"

#include "platform/engine/DataFiles.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

namespace {

namespace fs = std::filesystem;

constexpr const char* TAG = "SaveSerializer";

enum class ReadOutcome { Missing, Usable, Unusable };

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::Missing;
    nlohmann::json records;
    std::string problem; // why an unusable file cannot be used, with the position when it has one
};

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string PositionText(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1) +
           " (byte offset " + std::to_string(offset) + ")";
}

ReadResult ReadRecords(const std::string& path) {
    ReadResult result;
    DataFile file = DataFiles::OpenForReading(path);
    if (!file.Ok()) {
        // ENOTDIR: a parent is a plain file, so this file cannot exist either.
        if (file.error == ENOENT || file.error == ENOTDIR) return result;
        result.outcome = ReadOutcome::Unusable;
        result.problem = file.error == EINVAL || file.error == ELOOP || file.error == ENXIO
                             ? file.problem
                             : "cannot open it: " + file.problem;
        return result;
    }
    result.outcome = ReadOutcome::Unusable;
    std::string text;
    char buffer[16384];
    ssize_t got = 0;
    int err = 0;
    while ((got = ::read(file.fd, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        text.append(buffer, std::size_t(got));
    }
    ::close(file.fd);
    if (err != 0) {
        result.problem = "cannot read it: " + ErrnoText(err);
        return result;
    }
    if (text.empty()) {
        result.problem = "the file is empty at " + PositionText(text, 0);
        return result;
    }
    // Every error of the JSON library (a number too large for a double is one) makes the file unusable.
    if (auto fault = ParseJsonText(text, result.records)) {
        result.problem = fault->reason + " at " + PositionText(text, fault->offset);
        return result;
    }
    if (!result.records.is_object()) {
        std::size_t first = text.find_first_not_of(" \t\r\n");
        result.problem = std::string("the top level is ") + result.records.type_name() +
                         ", not an object of records, at " +
                         PositionText(text, first == std::string::npos ? 0 : first);
        result.records = nlohmann::json();
        return result;
    }
    result.outcome = ReadOutcome::Usable;
    return result;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Moves an unusable file out of the way under a name nothing else uses; returns that name, or nothing
// when it could not be moved (the reason is logged).
std::optional<std::string> KeepAside(const std::string& path) {
    std::string base = path + SaveSerializer::CORRUPT_SUFFIX + UtcStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 2; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n)
        target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        Log::Error(TAG,
                   "cannot keep " + Quoted(path) + " aside as " + Quoted(target) + ": " + ErrnoText(errno),
                   path);
        return std::nullopt;
    }
    return target;
}

std::string AsideText(const std::optional<std::string>& aside) {
    return aside ? "kept it aside as " + Quoted(*aside) : "could not move it aside";
}

// One record a line, each compact: a person can still find a record, and the text grows with a record's size,
// never with the square of its depth as an indented dump does.
std::string RecordsText(const nlohmann::json& records) {
    std::string text = "{";
    for (auto it = records.begin(); it != records.end(); ++it) {
        text += it == records.begin() ? "\n" : ",\n";
        text += nlohmann::json(it.key()).dump();
        text += ": ";
        text += it.value().dump();
    }
    text += records.empty() ? "}\n" : "\n}\n";
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= std::size_t(n);
    }
    return true;
}

} // namespace

SaveSerializer::SaveSerializer(std::string path, std::vector<std::string> ownKeys)
    : _path(std::move(path)), _ownKeys(std::move(ownKeys)) {
    ReadAtStart();
    LimitForeignRecords();
}

void SaveSerializer::LimitForeignRecords() {
    if (_ownKeys.empty()) return;
    std::size_t kept = 0, droppedBytes = 0;
    std::vector<std::string> dropped;
    for (auto it = _records.begin(); it != _records.end();) {
        if (std::find(_ownKeys.begin(), _ownKeys.end(), it.key()) != _ownKeys.end()) {
            ++it;
            continue;
        }
        const std::size_t size =
            it.key().size() +
            it.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
        if (kept + size <= FOREIGN_RECORDS_LIMIT) {
            kept += size;
            ++it;
            continue;
        }
        dropped.push_back(it.key());
        droppedBytes += size;
        it = _records.erase(it);
    }
    if (dropped.empty()) return;
    constexpr std::size_t NAMED = 5;
    std::string keys;
    for (std::size_t i = 0; i < dropped.size() && i < NAMED; ++i)
        keys += (i ? ", " : "") + Quoted(TextExcerpt(dropped[i], 60));
    if (dropped.size() > NAMED) keys += " and " + std::to_string(dropped.size() - NAMED) + " more";
    Log::Warning(TAG,
                 "save file " + Quoted(_path) + ": dropped the " +
                     (dropped.size() == 1 ? "record " : std::to_string(dropped.size()) + " records ") + keys +
                     " (" + std::to_string(droppedBytes) +
                     " bytes), which this game does not read: records kept "
                     "for others may take " +
                     std::to_string(FOREIGN_RECORDS_LIMIT) + " bytes in all",
                 _path);
}

void SaveSerializer::ReadAtStart() {
    const std::string backup = BackupPath();
    ReadResult main = ReadRecords(_path);
    if (main.outcome == ReadOutcome::Usable) {
        _records = std::move(main.records);
        return;
    }

    std::optional<std::string> mainAside;
    std::string mainText;
    if (main.outcome == ReadOutcome::Missing) {
        mainText = "save file " + Quoted(_path) + " is missing";
    } else {
        mainAside = KeepAside(_path);
        // Until the bad file is gone, rotating it into the backup slot would overwrite the good backup.
        _rotateBackup = mainAside.has_value();
        mainText =
            "save file " + Quoted(_path) + " is unusable: " + main.problem + "; " + AsideText(mainAside);
    }

    ReadResult bak = ReadRecords(backup);
    if (bak.outcome == ReadOutcome::Usable) {
        _records = std::move(bak.records);
        const std::string msg = mainText + "; loaded the backup " + Quoted(backup);
        if (main.outcome == ReadOutcome::Missing)
            Log::Warning(TAG, msg, _path);
        else
            Log::Error(TAG, msg, _path);
        return;
    }
    if (bak.outcome == ReadOutcome::Missing) {
        // No file at all is a fresh start; a bad file with no backup is not.
        if (main.outcome == ReadOutcome::Unusable)
            Log::Error(
                TAG, mainText + "; there is no backup " + Quoted(backup) + "; STARTING WITH NO SAVED RECORDS",
                _path);
        return;
    }
    std::optional<std::string> bakAside = KeepAside(backup);
    Log::Error(TAG,
               mainText + "; the backup " + Quoted(backup) + " is unusable too: " + bak.problem + "; " +
                   AsideText(bakAside) + "; STARTING WITH NO SAVED RECORDS",
               _path);
}

bool SaveSerializer::HasKey(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return _records.contains(key);
}

bool SaveSerializer::DeleteKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    if (_records.erase(key) == 0) return false;
    return WriteLocked();
}

bool SaveSerializer::Store(const std::string& key, nlohmann::json record) {
    std::lock_guard lock(_mutex);
    std::optional<nlohmann::json> previous;
    if (auto it = _records.find(key); it != _records.end()) previous = std::move(*it);
    _records[key] = std::move(record);
    try {
        return WriteLocked();
    } catch (const nlohmann::json::exception& e) {
        // Only the text conversion throws (e.g. a string that is not UTF-8), before any file is touched.
        if (previous)
            _records[key] = std::move(*previous);
        else
            _records.erase(key);
        ReportUnstorable(key, e.what());
        return false;
    }
}

bool SaveSerializer::WriteLocked() {
    const std::string text = RecordsText(_records);

    if (!_folderReady) {
        const std::string folder = fs::path(_path).parent_path().string();
        std::string problem;
        if (!folder.empty() && !DataFiles::MakeFolder(folder, problem))
            return WriteFailed("cannot create the folder of " + Quoted(_path) + ": " + problem);
    }

    const std::string temp = _path + TEMP_SUFFIX;
    // Made anew each time: whatever is planted under the temp name (a link, a FIFO) is never written through.
    DataFile tempFile = DataFiles::CreateFresh(temp);
    if (!tempFile.Ok()) return WriteFailed("cannot create " + Quoted(temp) + ": " + tempFile.problem);
    const int fd = tempFile.fd;
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return WriteFailed("cannot write " + Quoted(temp) + ": " + ErrnoText(err));
    }

    if (_rotateBackup) {
        // A second name for the current file, then an atomic swap into the backup slot, so that the main
        // file exists at every instant.
        const std::string backup = BackupPath();
        const std::string backupTemp = backup + TEMP_SUFFIX;
        int linked = ::link(_path.c_str(), backupTemp.c_str());
        if (linked != 0 && errno == EEXIST) { // left by a save that was killed here
            ::unlink(backupTemp.c_str());
            linked = ::link(_path.c_str(), backupTemp.c_str());
        }
        if (linked == 0) {
            if (std::rename(backupTemp.c_str(), backup.c_str()) != 0)
                Log::Warning(TAG, "cannot refresh the backup " + Quoted(backup) + ": " + ErrnoText(errno),
                             _path);
        } else if (errno != ENOENT) {
            // No hard links on this file system: move instead. Until the rename below, loading finds the
            // backup, which is the last completed save.
            if (std::rename(_path.c_str(), backup.c_str()) != 0 && errno != ENOENT)
                Log::Warning(TAG, "cannot refresh the backup " + Quoted(backup) + ": " + ErrnoText(errno),
                             _path);
        }
    }

    if (std::rename(temp.c_str(), _path.c_str()) != 0) {
        const std::string reason =
            "cannot replace " + Quoted(_path) + " with " + Quoted(temp) + ": " + ErrnoText(errno);
        ::unlink(temp.c_str());
        return WriteFailed(reason);
    }
    // The folder is not synced: the file itself is, so after a power cut the name points at either the old
    // or the new complete file, and syncing the folder would double the cost of every save.
    _folderReady = true;
    _rotateBackup = true;
    if (_failedWrites > 0) {
        Log::Message(TAG, "saving to " + Quoted(_path) + " works again after " + std::to_string(_failedWrites) +
                              " failed " + (_failedWrites == 1 ? "save" : "saves") + " (" + _failureReason + ")",
                     _path);
        _failedWrites = 0;
        _failureReason.clear();
    }
    return true;
}

bool SaveSerializer::WriteFailed(const std::string& reason) {
    // A read-only or full folder fails every save the same way: say it once, count the rest.
    ++_failedWrites;
    if (reason != _failureReason) {
        _failureReason = reason;
        const std::string folder = fs::path(_path).parent_path().string();
        Log::Error(TAG,
                   "cannot save in the folder " + Quoted(folder) + ": " + reason +
                       "; the game plays on with its progress in memory, and saves it as soon as the folder "
                       "takes it again (further failures are counted, not repeated)",
                   _path);
    }
    return false;
}

SaveSerializer::~SaveSerializer() {
    if (_failedWrites > 1)
        Log::Error(TAG,
                   std::to_string(_failedWrites) + " saves to " + Quoted(_path) +
                       " failed since the last one that worked (" + _failureReason + ")",
                   _path);
}

void SaveSerializer::ReportUnstorable(const std::string& key, const char* what) const {
    Log::Error(TAG, "cannot store record " + Quoted(key) + " in " + Quoted(_path) + ": " + what, _path);
}

void SaveSerializer::ReportIllTyped(const std::string& key, const char* what) const {
    Log::Error(TAG,
               "record " + Quoted(key) + " in " + Quoted(_path) + " does not have the expected shape: " +
                   what + "; using the default, the file is left as it is",
               _path);
}

} // namespace kw
