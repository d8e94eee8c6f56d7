// What a log line costs when it is dropped (by a closed gate or by the filter) and when it is written.
#include "platform/engine/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>

using namespace kw;

namespace {

struct NullSink : LogHandler {
    void Write(LogLevel, std::string_view, std::string_view, std::string_view) override {}
};

// A closed gate over the default logger, as a publisher layer installs with its verbose switch off.
class ClosedGate : public Logger {
  public:
    explicit ClosedGate(std::shared_ptr<LogHandler> h) : Logger(std::move(h)) {}
    std::atomic<bool> open{false};
    bool IsLogTypeAllowed(LogLevel) const override { return open.load(std::memory_order_relaxed); }
    void Write(LogLevel l, std::string_view t, std::string_view m, std::string_view c) override {
        if (open.load(std::memory_order_relaxed)) Logger::Write(l, t, m, c);
    }
};

void BM_LogDroppedByGate(benchmark::State& state) {
    auto previous = Log::SetLogger(std::make_shared<ClosedGate>(std::make_shared<NullSink>()));
    for (auto _ : state) {
        Log::Error("Bench", "dropped");
        Log::GlobalLogger().LogFormat(LogLevel::Error, "dropped %d", 42);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    Log::SetLogger(previous);
}
BENCHMARK(BM_LogDroppedByGate);

void BM_LogDroppedByFilter(benchmark::State& state) {
    auto previousHandler = Log::SetHandler(std::make_shared<NullSink>());
    Log::SetMinimumLevel(LogLevel::Exception);
    for (auto _ : state) {
        Log::Error("Bench", "dropped");
        Log::GlobalLogger().LogFormat(LogLevel::Error, "dropped %d", 42);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    Log::SetMinimumLevel(LogLevel::Message);
    Log::SetHandler(previousHandler);
}
BENCHMARK(BM_LogDroppedByFilter);

void BM_LogWrittenToNullHandler(benchmark::State& state) {
    auto previousHandler = Log::SetHandler(std::make_shared<NullSink>());
    for (auto _ : state) {
        Log::Error("Bench", "written");
        Log::GlobalLogger().LogFormat(LogLevel::Error, "written %d", 42);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    Log::SetHandler(previousHandler);
}
BENCHMARK(BM_LogWrittenToNullHandler);

} // namespace
