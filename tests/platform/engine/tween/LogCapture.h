#pragma once
// Test helper: collects warnings and errors while alive, so a test can check that bad input was reported.
#include "platform/engine/Log.h"
#include "platform/engine/LogHandler.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class LogCapture {
  public:
    LogCapture() : _sink(std::make_shared<Sink>()), _previous(Log::SetHandler(_sink)) {}
    ~LogCapture() { Log::SetHandler(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Warnings and errors only; messages are noise for these tests.
    const std::vector<std::string>& Problems() const { return _sink->lines; }
    bool Mentions(std::string_view text) const {
        for (const std::string& line : _sink->lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

  private:
    struct Sink : LogHandler {
        std::vector<std::string> lines;
        void Write(LogLevel level, std::string_view, std::string_view message, std::string_view) override {
            if (level != LogLevel::Message) lines.emplace_back(message);
        }
    };
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<LogHandler> _previous;
};

} // namespace kw
