/*
 * Sends log lines from the static Log functions to one process-wide current logger, which filters
 * them by level and passes them to its handler. The current logger is read through an atomic
 * pointer without a lock, while replacing it takes a mutex and keeps the earlier loggers alive. If
 * no logger exists yet, the functions that need one create the engine first, and the engine hands
 * over its logger through AdoptEngineLogger.
 */
#include "platform/engine/Log.h"

#include "platform/engine/Engine.h"
#include "platform/engine/StderrLogHandler.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace kw {

namespace {
struct Globals {
    std::shared_ptr<StderrLogHandler> defaultHandler = std::make_shared<StderrLogHandler>();
    // The engine's own logger, made by the engine; null until the engine exists.
    std::shared_ptr<ILogger> engineLogger;
    // A raw pointer, so logging needs no lock. Its owner sits in the installed list and must be
    // put there before the pointer is published.
    std::atomic<ILogger*> current{nullptr};
    std::mutex swapMutex;
    // Entries are not removed, because another thread may still be using a logger it read just
    // before a swap.
    std::vector<std::shared_ptr<ILogger>> installed; // kept alive; see SetLogger
};
// Built on first use, so logging from another file's static initialiser works; never destroyed, so
// logging from a static destructor or a late worker thread does too.
Globals& G() {
    // The language runs this initialiser once, even when several threads log first at the same
    // time.
    static Globals* g = new Globals();
    return *g;
}
} // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Message:
        return "message";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Exception:
        return "exception";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

// Turns the exception into an ordinary line, with its what() text as the message.
void LogHandler::WriteException(const std::exception& e, std::string_view context) {
    Write(LogLevel::Exception, "Exception", e.what(), context);
}

void ILogger::LogFormat(LogLevel level, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LogFormatV(level, LogContext{}, format, args);
    va_end(args);
}

void ILogger::LogFormat(LogLevel level, LogContext context, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    LogFormatV(level, context, format, args);
    va_end(args);
}

Logger::Logger(std::shared_ptr<LogHandler> handler) : _handler(std::move(handler)) {}

void Logger::SetLogEnabled(bool enabled) {
    // Stored before the recompute, which reads it back.
    _enabled.store(enabled, std::memory_order_relaxed);
    UpdateLowestAllowed();
}

void Logger::SetFilterLogType(LogLevel level) {
    _filter.store(int(level), std::memory_order_relaxed);
    UpdateLowestAllowed();
}

void Logger::UpdateLowestAllowed() {
    // Folds the switch and the filter into one number. Disabled gives one past Exception; enabled
    // gives the filter itself, so turning logging back on restores the chosen level.
    _lowestAllowed.store(_enabled.load() ? _filter.load() : int(LogLevel::Exception) + 1,
                         std::memory_order_relaxed);
}

void Logger::Write(LogLevel level, std::string_view tag, std::string_view message, std::string_view context) {
    if (!IsLogTypeAllowed(level)) return;
    // Loaded once, then tested and used, so a swap in between cannot turn the tested handler into
    // null. Without a handler the line is dropped.
    if (auto h = _handler.load()) h->Write(level, tag, message, context);
}

void Logger::WriteException(const std::exception& e, std::string_view context) {
    if (!IsLogTypeAllowed(LogLevel::Exception)) return;
    if (auto h = _handler.load()) h->WriteException(e, context);
}

void Logger::Log(LogLevel level, std::string_view message, LogContext context) {
    Write(level, {}, message, context.text);
}
void Logger::Log(LogLevel level, std::string_view tag, std::string_view message, LogContext context) {
    Write(level, tag, message, context.text);
}
void Logger::Log(std::string_view tag, std::string_view message, LogContext context) {
    Write(LogLevel::Message, tag, message, context.text);
}
void Logger::LogWarning(std::string_view tag, std::string_view message, LogContext context) {
    Write(LogLevel::Warning, tag, message, context.text);
}
void Logger::LogError(std::string_view tag, std::string_view message, LogContext context) {
    Write(LogLevel::Error, tag, message, context.text);
}
void Logger::LogException(const std::exception& e, LogContext context) {
    WriteException(e, context.text);
}

void Logger::LogFormatV(LogLevel level, LogContext context, const char* format, std::va_list args) {
    // Checked before formatting, so a filtered line costs no formatting work.
    if (!IsLogTypeAllowed(level) || !format) return;
    char small[512];
    std::va_list again;
    // The first vsnprintf uses up args; a second pass for long text needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    // A negative result means formatting failed. The raw format is reported as an error, so it
    // passes the filter at that level and not at the caller's.
    if (n < 0) {
        va_end(again);
        Write(LogLevel::Error, "Log", std::string("bad format string: ") + format, context.text);
        return;
    }
    // n leaves out the terminator: 511 characters fit the buffer, while 512 need the second pass.
    if (size_t(n) < sizeof small) {
        va_end(again);
        Write(level, {}, std::string_view(small, size_t(n)), context.text);
        return;
    }
    std::string big(size_t(n), '\0');
    // The extra byte is the string's own terminator slot, where vsnprintf writes its zero.
    std::vsnprintf(big.data(), big.size() + 1, format, again);
    va_end(again);
    Write(level, {}, big, context.text);
}

ILogger& Log::GlobalLogger() {
    // Acquire pairs with the release stores below, so the logger's contents are visible along with
    // its pointer.
    ILogger* current = G().current.load(std::memory_order_acquire);
    if (current) [[likely]]
        return *current;
    Engine::Get(); // a line logged before anything else made the engine: it brings its logger
    // Relies on the engine having adopted its logger by now; the pointer is not tested again.
    return *G().current.load(std::memory_order_acquire);
}

std::shared_ptr<ILogger> Log::DefaultLogger() {
    Globals& g = G();
    // Must come before the lock: adopting the logger takes the same mutex, which is not recursive.
    if (!g.current.load(std::memory_order_acquire)) Engine::Get(); // it brings its logger
    std::lock_guard lock(g.swapMutex);
    return g.engineLogger;
}

std::shared_ptr<LogHandler> Log::DefaultHandler() {
    return G().defaultHandler;
}

void Log::AdoptEngineLogger(std::shared_ptr<ILogger> logger) {
    Globals& g = G();
    std::lock_guard lock(g.swapMutex);
    // Kept apart from the current logger, so SetLogger can return to it when given null.
    g.engineLogger = logger;
    g.installed.push_back(logger);
    g.current.store(logger.get(), std::memory_order_release);
}

namespace {
// The installed logger that is current; the caller holds the swap mutex.
std::shared_ptr<ILogger> CurrentLocked(Globals& g) {
    // Finds the shared owner of the raw pointer, so callers receive a handle that keeps the logger
    // alive.
    ILogger* current = g.current.load();
    for (auto& l : g.installed)
        if (l.get() == current) return l;
    return g.engineLogger;
}
} // namespace

std::shared_ptr<ILogger> Log::CurrentLogger() {
    Globals& g = G();
    if (!g.current.load(std::memory_order_acquire)) Engine::Get(); // it brings its logger
    std::lock_guard lock(g.swapMutex);
    return CurrentLocked(g);
}

std::shared_ptr<ILogger> Log::SetLogger(std::shared_ptr<ILogger> logger) {
    Globals& g = G();
    if (!g.current.load(std::memory_order_acquire)) Engine::Get(); // it brings its logger
    std::lock_guard lock(g.swapMutex);
    if (!logger) logger = g.engineLogger;
    // Read before the store below, or the caller would get the new logger back.
    std::shared_ptr<ILogger> previous = CurrentLocked(g);
    bool known = false;
    for (auto& l : g.installed)
        known = known || l == logger;
    // Switching back and forth between two loggers adds each of them once, so the list does not
    // grow with every swap.
    if (!known) g.installed.push_back(logger);
    g.current.store(logger.get(), std::memory_order_release);
    return previous;
}

// Goes through whichever logger is current, including one installed by SetLogger.
void Log::Write(LogLevel level, std::string_view tag, std::string_view msg, std::string_view context) {
    GlobalLogger().Log(level, tag, msg, LogContext{context});
}

void Log::Message(std::string_view t, std::string_view m, std::string_view c) {
    Write(LogLevel::Message, t, m, c);
}
void Log::Warning(std::string_view t, std::string_view m, std::string_view c) {
    Write(LogLevel::Warning, t, m, c);
}
void Log::Error(std::string_view t, std::string_view m, std::string_view c) {
    Write(LogLevel::Error, t, m, c);
}
void Log::Exception(std::string_view t, std::string_view m, std::string_view c) {
    Write(LogLevel::Exception, t, m, c);
}

std::shared_ptr<LogHandler> Log::SetHandler(std::shared_ptr<LogHandler> handler) {
    // Works on the engine's own logger even while another is installed, so that other logger keeps
    // its handler. A null handler brings back the default one.
    std::shared_ptr<ILogger> logger = DefaultLogger();
    auto old = logger->logHandler();
    logger->SetLogHandler(handler ? std::move(handler) : G().defaultHandler);
    return old;
}

std::shared_ptr<LogHandler> Log::Handler() {
    return DefaultLogger()->logHandler();
}

void Log::SetMinimumLevel(LogLevel level) {
    // Applies to the logger that is current now; installing another one does not carry the level
    // over.
    GlobalLogger().SetFilterLogType(level);
}

void Log::SetLogFile(const std::string& path) {
    // The file belongs to the default handler, whichever handler the logger is using, and opening
    // it does not create the engine.
    G().defaultHandler->OpenFile(path);
}

} // namespace kw
