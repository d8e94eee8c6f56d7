#pragma once
// Collects the log lines written while it lives, so a test can check that bad input was reported.
#include "platform/engine/Log.h"

#include <memory>
#include <string>
#include <vector>

namespace kw::test {

class LogCapture {
  public:
    LogCapture() : _sink(std::make_shared<Sink>()) { _previous = Log::SetHandler(_sink); }
    ~LogCapture() { Log::SetHandler(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    size_t ErrorCount() const { return _sink->errors.size(); }
    const std::vector<std::string>& Errors() const { return _sink->errors; }
    void Clear() { _sink->errors.clear(); }

  private:
    struct Sink : LogHandler {
        std::vector<std::string> errors;
        // "<tag>: <message>", and " [<context>]" when there is one.
        void Write(LogLevel level, std::string_view tag, std::string_view message,
                   std::string_view context) override {
            if (level != LogLevel::Error) return;
            std::string line = std::string(tag) + ": " + std::string(message);
            if (!context.empty()) line += " [" + std::string(context) + "]";
            errors.push_back(line);
        }
    };
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<LogHandler> _previous;
};

} // namespace kw::test
