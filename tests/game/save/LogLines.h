/*
 * An inner sink, shared with the log system, gathers lines, and the outer object reads or empties
 * them. Both sides take the sink's mutex, so lines may arrive from other threads. Nested captures
 * must end in reverse order of creation, because each one puts back the handler it found.
 */
#pragma once
// Collects log lines while a test runs and puts the previous handler back afterwards.
#include "platform/engine/Log.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace game_test {

class LogLines {
  public:
    struct Line {
        kw::LogLevel level;
        std::string message;
    };

    LogLines() : _sink(std::make_shared<Sink>()) { _previous = kw::Log::SetHandler(_sink); }
    ~LogLines() { kw::Log::SetHandler(_previous); }
    // A copy would put the previous handler back a second time.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Messages of at least this level, one a line.
    std::string AtLeast(kw::LogLevel level) const {
        std::lock_guard lock(_sink->mutex);
        std::string out;
        for (auto& l : _sink->lines)
            if (l.level >= level) out += l.message + "\n";
        return out;
    }
    void Clear() {
        std::lock_guard lock(_sink->mutex);
        _sink->lines.clear();
    }

  private:
    struct Sink : kw::LogHandler {
        void Write(kw::LogLevel level, std::string_view, std::string_view message,
                   std::string_view) override {
            std::lock_guard lock(mutex);
            // The text is copied because a string_view does not own its characters.
            lines.push_back({level, std::string(message)});
        }
        std::mutex mutex;
        std::vector<Line> lines;
    };
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<kw::LogHandler> _previous;
};

} // namespace game_test
