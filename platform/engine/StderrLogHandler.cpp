/*
 * Writes each log line to standard error and, once OpenFile has succeeded, appends it to a file
 * behind a UTC time stamp. One mutex keeps lines from several threads whole.
 */
#include "platform/engine/StderrLogHandler.h"

#include <ctime>

namespace kw {

StderrLogHandler::~StderrLogHandler() {
    if (_file) std::fclose(_file);
}

bool StderrLogHandler::OpenFile(const std::string& path) {
    std::lock_guard lock(_mutex);
    if (_file) std::fclose(_file);
    _file = std::fopen(path.c_str(), "a");
    return _file != nullptr;
}

void StderrLogHandler::Write(LogLevel level, std::string_view tag, std::string_view message,
                             std::string_view context) {
    std::lock_guard lock(_mutex);
    auto line = [&](std::FILE* f) {
        // A string_view need not end in a zero byte, so its length goes in as the precision of
        // %.*s.
        std::fprintf(f, "[%s] %.*s: %.*s", LogLevelName(level), int(tag.size()), tag.data(), int(message.size()),
                     message.data());
        if (!context.empty()) std::fprintf(f, " (%.*s)", int(context.size()), context.data());
        std::fputc('\n', f);
    };
    if (_echo) line(stderr);
    if (_file) {
        std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S ", std::gmtime(&now));
        std::fputs(stamp, _file);
        line(_file);
        // Flushed per line, so lines already written survive a crash of the program.
        std::fflush(_file);
    }
}

} // namespace kw
