#pragma once
// The one global logger: four levels, a tag and an optional context, over a replaceable handler.
//
// The global logger is an object (ILogger) that can be swapped at once for another, for example a gate
// that wraps the previous one and drops everything while a setting is off. The static Log functions are
// the short way to reach it.
#include "platform/engine/LogHandler.h"

#include <atomic>
#include <cstdarg>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace kw {

// What a line is about (an object's path, a subsystem). Its own type, so it never binds to a tag or a
// message by accident in the overloads below.
struct LogContext {
    std::string_view text;
    constexpr LogContext() = default;
    constexpr explicit LogContext(std::string_view t) : text(t) {}
};

// The operations of a logger. A logger is also a handler, so one logger can write into another.
class ILogger : public LogHandler {
  public:
    virtual std::shared_ptr<LogHandler> logHandler() const = 0;
    virtual void SetLogHandler(std::shared_ptr<LogHandler> handler) = 0;
    virtual bool logEnabled() const = 0;
    virtual void SetLogEnabled(bool enabled) = 0;
    // Lines below this level are dropped.
    virtual LogLevel filterLogType() const = 0;
    virtual void SetFilterLogType(LogLevel level) = 0;
    virtual bool IsLogTypeAllowed(LogLevel level) const = 0;

    virtual void Log(LogLevel level, std::string_view message, LogContext context = {}) = 0;
    virtual void Log(LogLevel level, std::string_view tag, std::string_view message,
                     LogContext context = {}) = 0;
    virtual void Log(std::string_view tag, std::string_view message, LogContext context = {}) = 0;
    virtual void LogWarning(std::string_view tag, std::string_view message, LogContext context = {}) = 0;
    virtual void LogError(std::string_view tag, std::string_view message, LogContext context = {}) = 0;
    virtual void LogException(const std::exception& e, LogContext context = {}) = 0;
    // printf-style; the text is formatted only when the line is let through.
    void LogFormat(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void LogFormat(LogLevel level, LogContext context, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    virtual void LogFormatV(LogLevel level, LogContext context, const char* format, std::va_list args) = 0;
};

// The engine's logger: an enabled flag and a filter in front of a handler. Checking both costs one
// atomic read, so a dropped line takes no lock and formats nothing.
class Logger : public ILogger {
  public:
    explicit Logger(std::shared_ptr<LogHandler> handler);

    std::shared_ptr<LogHandler> logHandler() const override { return _handler.load(); }
    void SetLogHandler(std::shared_ptr<LogHandler> handler) override { _handler.store(std::move(handler)); }
    bool logEnabled() const override { return _enabled.load(std::memory_order_relaxed); }
    void SetLogEnabled(bool enabled) override;
    LogLevel filterLogType() const override { return LogLevel(_filter.load(std::memory_order_relaxed)); }
    void SetFilterLogType(LogLevel level) override;
    bool IsLogTypeAllowed(LogLevel level) const override {
        return int(level) >= _lowestAllowed.load(std::memory_order_relaxed);
    }

    void Log(LogLevel level, std::string_view message, LogContext context = {}) override;
    void Log(LogLevel level, std::string_view tag, std::string_view message,
             LogContext context = {}) override;
    void Log(std::string_view tag, std::string_view message, LogContext context = {}) override;
    void LogWarning(std::string_view tag, std::string_view message, LogContext context = {}) override;
    void LogError(std::string_view tag, std::string_view message, LogContext context = {}) override;
    void LogException(const std::exception& e, LogContext context = {}) override;
    void LogFormatV(LogLevel level, LogContext context, const char* format, std::va_list args) override;
    using ILogger::LogFormat;

    // As a handler (a logger under another logger), the same gate applies.
    void Write(LogLevel level, std::string_view tag, std::string_view message,
               std::string_view context) override;
    void WriteException(const std::exception& e, std::string_view context) override;

  private:
    void UpdateLowestAllowed();
    std::atomic<std::shared_ptr<LogHandler>> _handler;
    std::atomic<bool> _enabled{true};
    std::atomic<int> _filter{int(LogLevel::Message)};
    std::atomic<int> _lowestAllowed{int(LogLevel::Message)}; // above Exception while disabled
};

class Log {
  public:
    static void Message(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Warning(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Error(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Exception(std::string_view tag, std::string_view msg, std::string_view context = {});
    static void Write(LogLevel level, std::string_view tag, std::string_view msg,
                      std::string_view context = {});

    // The global logger every line goes through.
    static ILogger& GlobalLogger();
    // Puts another logger in place at once and returns the one it replaces (so it can be wrapped or put
    // back); nullptr puts the engine's own logger back, as Engine::Reset does. Every logger ever installed
    // is kept alive until the process ends, so a thread still inside the old one when the swap happens
    // finishes safely.
    static std::shared_ptr<ILogger> SetLogger(std::shared_ptr<ILogger> logger);
    // The global logger, shared: what a wrapping logger keeps as the one it writes into.
    static std::shared_ptr<ILogger> CurrentLogger();
    // The engine's own logger (Engine owns it), over the standard error and log file handler. A logger
    // swapped in writes into it in the end, so its handler sees every line that passes.
    static std::shared_ptr<ILogger> DefaultLogger();
    static std::shared_ptr<LogHandler> DefaultHandler();
    // For the engine only: its logger becomes the default and the current one.
    static void AdoptEngineLogger(std::shared_ptr<ILogger> logger);

    // Replaces the handler under the engine's own logger, whatever logger is swapped in over it, and
    // returns the previous one so tests can restore it; nullptr restores the default handler. The handler
    // survives Engine::Reset, so a test's capture installed before the reset still sees the lines after it.
    static std::shared_ptr<LogHandler> SetHandler(std::shared_ptr<LogHandler> handler);
    static std::shared_ptr<LogHandler> Handler();
    // Lines below this level are dropped before they reach the handler (the global logger's filter).
    static void SetMinimumLevel(LogLevel level);
    // Opens (or re-opens) the log file that the default handler appends to, besides standard error.
    static void SetLogFile(const std::string& path);
};

} // namespace kw
