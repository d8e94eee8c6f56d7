#pragma once
// Default handler: standard error, and a log file in the data folder once one is set.
#include "platform/engine/LogHandler.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace kw {

class StderrLogHandler : public LogHandler {
public:
    ~StderrLogHandler() override;
    void Write(LogLevel level, std::string_view tag, std::string_view message, std::string_view context) override;
    bool OpenFile(const std::string& path);
    // Tests and headless runs can mute the terminal copy while keeping the file.
    void SetEchoToStderr(bool echo) { _echo = echo; }

private:
    std::mutex _mutex;
    std::FILE* _file = nullptr;
    bool _echo = true;
};

} // namespace kw
