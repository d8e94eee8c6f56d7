/*
 * Turns each log record into one line, echoes it to standard error and appends it, with a UTC time
 * stamp, to a file of limited size. Write builds the line before it takes the mutex, which then
 * covers the file handle and the byte count that OpenFile changes too. The methods ending in
 * Locked take no lock: the caller must hold it, since std::mutex cannot be locked twice by one
 * thread.
 */
#include "platform/engine/StderrLogHandler.h"

#include "platform/engine/DataFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace kw {

StderrLogHandler::~StderrLogHandler() {
    if (_file) std::fclose(_file);
}

bool StderrLogHandler::OpenFile(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (_file) std::fclose(_file);
    _file = nullptr;
    _path = path;
    return OpenLocked();
}

bool StderrLogHandler::OpenLocked() {
    DataFile f = DataFiles::OpenForAppending(_path);
    if (!f.Ok()) {
        // Said here rather than logged: the log is what cannot be opened.
        std::fprintf(stderr,
                     "[error] Log: cannot write the log file %s: %s; logging to standard error only\n",
                     _path.c_str(), f.problem.c_str());
        return false;
    }
    // An existing file is continued, so the count starts at its present size.
    struct stat info {};
    _size = ::fstat(f.fd, &info) == 0 ? info.st_size : 0;
    _file = ::fdopen(f.fd, "a");
    // fdopen takes over the descriptor only when it succeeds; otherwise it is still ours to close.
    if (!_file) ::close(f.fd);
    return _file != nullptr;
}

void StderrLogHandler::RotateLocked() {
    std::fclose(_file);
    _file = nullptr;
    const std::string older = _path + OLDER_SUFFIX;
    // rename replaces a link or file at the older name itself, never what a link points at.
    if (std::rename(_path.c_str(), older.c_str()) != 0)
        std::fprintf(stderr, "[error] Log: cannot rotate the log file %s to %s: %s\n", _path.c_str(),
                     older.c_str(), std::strerror(errno));
    OpenLocked();
}

std::string StderrLogHandler::EscapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+2028 is E2 80 A8 in UTF-8, U+2029 is E2 80 A9.
        if (text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void StderrLogHandler::Write(LogLevel level, std::string_view tag, std::string_view message,
                             std::string_view context) {
    std::string line = std::string("[") + LogLevelName(level) + "] ";
    line.append(tag).append(": ").append(message);
    if (!context.empty()) line.append(" (").append(context).append(")");
    if (line.find('\xE2') != std::string::npos) line = EscapeLineBreaks(line);
    line += '\n';

    std::lock_guard lock(_mutex);
    if (_echo) std::fwrite(line.data(), 1, line.size(), stderr);
    if (_file) {
        std::time_t now = std::time(nullptr);
        char stamp[32];
        std::tm utc{};
        gmtime_r(&now, &utc);
        const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S ", &utc);
        // The stamp is 20 bytes, so with a limit of 100, a size of 60 and a line of 30 the sum is
        // 110 and the file rotates first. An empty file is not rotated, so a line longer than the
        // limit is still written whole.
        if (_size > 0 && _size + (long long)(n + line.size()) > _limit) RotateLocked();
        // Rotation leaves no file when the reopening fails.
        if (!_file) return;
        std::fwrite(stamp, 1, n, _file);
        std::fwrite(line.data(), 1, line.size(), _file);
        std::fflush(_file);
        _size += (long long)(n + line.size());
    }
}

} // namespace kw
