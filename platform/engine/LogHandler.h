#pragma once
// Where log lines go. The global Log forwards every line to exactly one handler, which can be replaced.
#include <string_view>

namespace kw {

enum class LogLevel { Message, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

class LogHandler {
public:
    virtual ~LogHandler() = default;
    // context names the object or subsystem the line is about; it may be empty.
    virtual void Write(LogLevel level, std::string_view tag, std::string_view message, std::string_view context) = 0;
};

} // namespace kw
