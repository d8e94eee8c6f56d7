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
        void Write(LogLevel level, std::string_view tag, std::string_view message,
                   std::string_view) override {
            if (level == LogLevel::Error) errors.push_back(std::string(tag) + ": " + std::string(message));
        }
    };
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<LogHandler> _previous;
};

} // namespace kw::test
