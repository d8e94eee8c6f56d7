#pragma once
// Where log lines go. The global logger forwards every line it lets through to one handler, which can be
// replaced.
//
// Threads: a handler runs on the thread that logged, at once; nothing is queued. That is the main thread
// for almost everything, but the analytics stand-in's worker thread and the delayed task runner's thread
// log too, so a handler must be safe to call from several threads at the same time (StderrLogHandler locks
// around each line). A handler must not log through the global logger itself: that would recurse.
#include <exception>
#include <string_view>

namespace kw {

enum class LogLevel { Message, Warning, Error, Exception };
// The classic engines call the level a log type; both names mean the same thing here.
using LogType = LogLevel;

const char* LogLevelName(LogLevel level);

class LogHandler {
  public:
    virtual ~LogHandler() = default;
    // context names the object or subsystem the line is about; it may be empty.
    virtual void Write(LogLevel level, std::string_view tag, std::string_view message,
                       std::string_view context) = 0;
    // An exception caught by the caller; by default one line of the Exception level with its what().
    virtual void WriteException(const std::exception& e, std::string_view context);
};

} // namespace kw
