#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace kw;

namespace {

struct Counting : LogHandler {
    std::atomic<int> lines{0};
    void Write(LogLevel, std::string_view, std::string_view, std::string_view) override { ++lines; }
};

// A gate over the logger it replaces, the way a publisher layer installs one: every operation is forwarded
// to the wrapped logger while the switch is on, and dropped before any formatting while it is off.
class Gate : public ILogger {
  public:
    explicit Gate(std::shared_ptr<ILogger> inner) : _inner(std::move(inner)) {}
    std::atomic<bool> open{false};

    std::shared_ptr<LogHandler> logHandler() const override { return _inner->logHandler(); }
    void SetLogHandler(std::shared_ptr<LogHandler> h) override { _inner->SetLogHandler(std::move(h)); }
    bool logEnabled() const override { return _inner->logEnabled(); }
    void SetLogEnabled(bool e) override { _inner->SetLogEnabled(e); }
    LogLevel filterLogType() const override { return _inner->filterLogType(); }
    void SetFilterLogType(LogLevel l) override { _inner->SetFilterLogType(l); }
    bool IsLogTypeAllowed(LogLevel) const override { return open; }
    void Log(LogLevel l, std::string_view m, LogContext c) override {
        if (open) _inner->Log(l, m, c);
    }
    void Log(LogLevel l, std::string_view t, std::string_view m, LogContext c) override {
        if (open) _inner->Log(l, t, m, c);
    }
    void Log(std::string_view t, std::string_view m, LogContext c) override {
        if (open) _inner->Log(t, m, c);
    }
    void LogWarning(std::string_view t, std::string_view m, LogContext c) override {
        if (open) _inner->LogWarning(t, m, c);
    }
    void LogError(std::string_view t, std::string_view m, LogContext c) override {
        if (open) _inner->LogError(t, m, c);
    }
    void LogException(const std::exception& e, LogContext c) override {
        if (open) _inner->LogException(e, c);
    }
    void LogFormatV(LogLevel l, LogContext c, const char* f, std::va_list a) override {
        if (open) _inner->LogFormatV(l, c, f, a);
    }
    void Write(LogLevel l, std::string_view t, std::string_view m, std::string_view c) override {
        if (open) _inner->Write(l, t, m, c);
    }
    void WriteException(const std::exception& e, std::string_view c) override {
        if (open) _inner->WriteException(e, c);
    }

  private:
    std::shared_ptr<ILogger> _inner;
};

// Every way of writing a line, each with a distinct level, tag or text so the capture can tell them apart.
void WriteOneOfEach() {
    Log::Message("T", "message");
    Log::Warning("T", "warning");
    Log::Error("T", "error", "Root/Child:Comp");
    Log::Exception("T", "exception");
    ILogger& l = Log::GlobalLogger();
    l.Log(LogLevel::Warning, "typed");
    l.Log("Tag", "tagged");
    l.LogError("Tag", "logged error", LogContext("ctx"));
    l.LogFormat(LogLevel::Error, "formatted %d %s", 7, "x");
    l.LogException(std::runtime_error("thrown"));
}

} // namespace

TEST(Logger, EnabledFlagAndFilterDecideWhatReachesTheHandler) {
    struct Case {
        bool enabled;
        LogLevel filter;
        LogLevel level;
        bool reaches;
    };
    const Case cases[] = {
        {true, LogLevel::Message, LogLevel::Message, true},
        {true, LogLevel::Warning, LogLevel::Message, false},
        {true, LogLevel::Warning, LogLevel::Warning, true},
        {true, LogLevel::Error, LogLevel::Warning, false},
        {true, LogLevel::Exception, LogLevel::Error, false},
        {true, LogLevel::Exception, LogLevel::Exception, true},
        {false, LogLevel::Message, LogLevel::Exception, false},
        {false, LogLevel::Message, LogLevel::Message, false},
    };
    for (const Case& c : cases) {
        auto sink = std::make_shared<Counting>();
        Logger logger(sink);
        logger.SetFilterLogType(c.filter);
        logger.SetLogEnabled(c.enabled);
        EXPECT_EQ(logger.IsLogTypeAllowed(c.level), c.reaches) << LogLevelName(c.level);
        logger.Log(c.level, "t", "m");
        logger.LogFormat(c.level, "%s", "formatted");
        logger.Write(c.level, "t", "as a handler", {});
        EXPECT_EQ(sink->lines, c.reaches ? 3 : 0) << "enabled " << c.enabled << ", filter "
                                                  << LogLevelName(c.filter) << ", " << LogLevelName(c.level);
        EXPECT_EQ(logger.logEnabled(), c.enabled);
        EXPECT_EQ(logger.filterLogType(), c.filter);
    }
}

TEST(Logger, EachOperationKeepsItsLevelTagAndContext) {
    LogCapture capture;
    WriteOneOfEach();
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 9u) << capture.Joined();
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].context, "Root/Child:Comp");
    EXPECT_EQ(lines[4].level, LogLevel::Warning);
    EXPECT_EQ(lines[4].message, "typed");
    EXPECT_EQ(lines[5].level, LogLevel::Message);
    EXPECT_EQ(lines[5].tag, "Tag");
    EXPECT_EQ(lines[6].level, LogLevel::Error);
    EXPECT_EQ(lines[6].tag, "Tag");
    EXPECT_EQ(lines[6].context, "ctx");
    EXPECT_EQ(lines[7].message, "formatted 7 x");
    EXPECT_EQ(lines[8].level, LogLevel::Exception);
    EXPECT_EQ(lines[8].message, "thrown");
}

TEST(Logger, FormatsLinesLongerThanItsStackBuffer) {
    LogCapture capture;
    std::string long_(3000, 'z');
    Log::GlobalLogger().LogFormat(LogLevel::Message, LogContext("c"), "<%s>", long_.c_str());
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "<" + long_ + ">");
    EXPECT_EQ(lines[0].context, "c");
}

TEST(Logger, AGateInstalledOverThePreviousLoggerDropsEverythingUntilOpened) {
    LogCapture capture; // the handler under the default logger
    // The gate writes into an engine logger over the global logger as it was before the swap.
    auto engineLogger = std::make_shared<Logger>(Log::CurrentLogger());
    auto gate = std::make_shared<Gate>(engineLogger);
    engineLogger->Log(LogLevel::Message, "T", "before the swap");
    auto previous = Log::SetLogger(gate);
    EXPECT_EQ(previous, Log::DefaultLogger());
    EXPECT_EQ(&Log::GlobalLogger(), gate.get());
    EXPECT_EQ(Log::CurrentLogger(), gate);
    engineLogger->Log(LogLevel::Message, "T", "past the gate");
    ASSERT_EQ(capture.Lines().size(), 2u) << capture.Joined();

    WriteOneOfEach();
    EXPECT_EQ(capture.Lines().size(), 2u) << capture.Joined();
    for (LogLevel l : {LogLevel::Message, LogLevel::Warning, LogLevel::Error, LogLevel::Exception})
        EXPECT_FALSE(Log::GlobalLogger().IsLogTypeAllowed(l));

    gate->open = true;
    Log::GlobalLogger().LogError("Tag", "visible");
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].tag, "Tag");

    // The static shortcuts reach the handler through the gate; the filter is the wrapped logger's.
    Log::SetMinimumLevel(LogLevel::Error);
    EXPECT_EQ(engineLogger->filterLogType(), LogLevel::Error);
    Log::Warning("T", "filtered below");
    EXPECT_EQ(capture.Lines().size(), 3u);
    Log::SetMinimumLevel(LogLevel::Message);

    EXPECT_EQ(Log::SetLogger(previous), gate);
    EXPECT_EQ(&Log::GlobalLogger(), Log::DefaultLogger().get());
    Log::Message("T", "after");
    EXPECT_EQ(capture.Lines().size(), 4u);
}

// Each start of the SDK swaps a gate in over a logger that writes into the global logger of that moment.
// A reset puts the engine's own logger back, switched on and unfiltered, so the next start wraps that one
// (not the last gate, which would loop), while a capture installed before the reset keeps hearing.
TEST(Logger, EngineResetPutsItsOwnLoggerBackAndKeepsTheHandlerUnderIt) {
    Engine::Get().Reset();
    LogCapture capture;
    ASSERT_EQ(Log::DefaultLogger().get(), static_cast<ILogger*>(Engine::Get().DefaultLogger().get()));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        auto gate = std::make_shared<Gate>(std::make_shared<Logger>(Log::CurrentLogger()));
        Log::SetLogger(gate);
        gate->open = true;
        Log::Message("T", "through the gate");
        // A run that turns the switches off, through the gate, into the logger under it.
        Log::SetMinimumLevel(LogLevel::Error);
        Log::DefaultLogger()->SetLogEnabled(false);
        Log::Error("T", "dropped");

        Engine::Get().Reset();
        EXPECT_EQ(&Log::GlobalLogger(), Log::DefaultLogger().get());
        EXPECT_TRUE(Log::GlobalLogger().logEnabled());
        EXPECT_EQ(Log::GlobalLogger().filterLogType(), LogLevel::Message);
        Log::Message("T", "after the reset");
    }
    std::vector<std::string> messages;
    for (const auto& l : capture.Lines())
        messages.push_back(l.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"through the gate", "after the reset", "through the gate",
                                                  "after the reset"}));
}

TEST(Logger, SetHandlerNullRestoresTheDefaultHandler) {
    auto mine = std::make_shared<Counting>();
    auto before = Log::SetHandler(mine);
    Log::Message("T", "m");
    EXPECT_EQ(mine->lines, 1);
    EXPECT_EQ(Log::SetHandler(nullptr), mine);
    EXPECT_NE(Log::Handler(), mine);
    EXPECT_NE(Log::Handler(), nullptr);
    Log::SetHandler(before);
}

// Another thread logs (as the analytics worker does) while the main thread swaps loggers and handlers:
// every line lands in exactly one handler and nothing is freed under the writer.
TEST(Logger, SwapsWhileAnotherThreadLogsLoseNoLineAndFreeNothingInUse) {
    auto a = std::make_shared<Counting>(), b = std::make_shared<Counting>();
    auto previousHandler = Log::SetHandler(a);
    constexpr int LINES = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < LINES; ++i)
            Log::Message("worker", "line");
        done = true;
    });
    for (int i = 0; !done; ++i) {
        auto gate = std::make_shared<Gate>(Log::DefaultLogger());
        gate->open = true;
        auto old = Log::SetLogger(gate);
        Log::SetHandler(i % 2 ? a : b);
        Log::SetLogger(old);
    }
    writer.join();
    EXPECT_EQ(a->lines + b->lines, LINES);
    Log::SetHandler(previousHandler);
}
