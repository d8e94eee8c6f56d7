/*
 * Installs a handler that stores lines under a mutex and hands out copies, so a test can read them
 * while other threads still log. Captures nest, each restoring the handler it displaced, so they
 * must end in the reverse order of their creation.
 */
#pragma once
// Collects log lines while a test runs and puts the previous handler back afterwards.
#include "platform/engine/Log.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kw {

class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string tag, message, context;
    };

    LogCapture() : _sink(std::make_shared<Sink>()) { _previous = Log::SetHandler(_sink); }
    ~LogCapture() { Log::SetHandler(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard lock(_sink->mutex);
        return _sink->lines;
    }
    std::vector<Line> AtLeast(LogLevel level) const {
        std::vector<Line> out;
        // Works on the copy that Lines returns, so the lock is not held while filtering.
        for (auto& l : Lines())
            if (l.level >= level) out.push_back(l);
        return out;
    }
    std::string Joined() const {
        std::string all;
        for (auto& l : Lines())
            all += std::string(LogLevelName(l.level)) + ": " + l.message + "\n";
        return all;
    }

  private:
    struct Sink : LogHandler {
        void Write(LogLevel level, std::string_view tag, std::string_view message,
                   std::string_view context) override {
            std::lock_guard lock(mutex);
            // The views are copied into strings because the text they point to need not outlive
            // the call.
            lines.push_back({level, std::string(tag), std::string(message), std::string(context)});
        }
        mutable std::mutex mutex;
        std::vector<Line> lines;
    };
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<LogHandler> _previous;
};

} // namespace kw
