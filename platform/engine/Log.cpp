#include "platform/engine/Log.h"

#include "platform/engine/StderrLogHandler.h"

#include <atomic>
#include <mutex>

namespace kw {

namespace {
std::mutex g_mutex;
std::shared_ptr<StderrLogHandler> g_default = std::make_shared<StderrLogHandler>();
std::shared_ptr<LogHandler> g_handler = g_default;
std::atomic<int> g_minimum{0};
} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Message: return "message";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view msg, std::string_view context) {
    if (int(level) < g_minimum.load()) return;
    std::shared_ptr<LogHandler> h;
    {
        std::lock_guard lock(g_mutex);
        h = g_handler;
    }
    if (h) h->Write(level, tag, msg, context);
}

void Log::Message(std::string_view t, std::string_view m, std::string_view c) { Write(LogLevel::Message, t, m, c); }
void Log::Warning(std::string_view t, std::string_view m, std::string_view c) { Write(LogLevel::Warning, t, m, c); }
void Log::Error(std::string_view t, std::string_view m, std::string_view c) { Write(LogLevel::Error, t, m, c); }
void Log::Exception(std::string_view t, std::string_view m, std::string_view c) {
    Write(LogLevel::Exception, t, m, c);
}

std::shared_ptr<LogHandler> Log::SetHandler(std::shared_ptr<LogHandler> handler) {
    std::lock_guard lock(g_mutex);
    auto old = g_handler;
    g_handler = handler ? handler : g_default;
    return old;
}

std::shared_ptr<LogHandler> Log::Handler() {
    std::lock_guard lock(g_mutex);
    return g_handler;
}

void Log::SetMinimumLevel(LogLevel level) { g_minimum = int(level); }

void Log::SetLogFile(const std::string& path) { g_default->OpenFile(path); }

} // namespace kw
