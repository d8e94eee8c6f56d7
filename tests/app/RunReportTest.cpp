#include "app/kernelworks/RunReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>

namespace kw {
namespace {

// Through a volatile pointer, so the compiler cannot drop a malloc and free pair.
void* (*volatile g_malloc)(size_t) = std::malloc;
void Allocate(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        std::free(g_malloc(24));
}

// A frame's count is what the main thread allocated since the frame before, whoever asked (the report's
// own bookkeeping aside).
TEST(RunReportTest, AllocationsPerFrameIsTheMedianOfTheRunsFrames) {
    const struct Row {
        std::vector<uint64_t> frames;
        unsigned median;
    } rows[] = {{{}, 0}, {{7}, 7}, {{40, 1, 2}, 2}, {{0, 0, 9, 9, 9}, 9}, {{3, 1, 2, 100}, 3}};
    for (const Row& row : rows) {
        RunReport report;
        for (uint64_t a : row.frames) {
            Allocate(a);
            report.AddFrame(1.0, 0.1);
        }
        const auto j = report.ToJson(static_cast<long long>(row.frames.size()), 1.0, 1.0, 0, 0);
        EXPECT_EQ(j["timing"]["allocations_per_frame"].get<unsigned>(), row.median)
            << row.frames.size() << " frames";
    }
}

// Another thread's allocations count for the process and for that thread, not for the main thread; frames
// before the steady mark count for nothing.
TEST(RunReportTest, ProcessAndThreadFiguresCountEveryThreadFromTheSteadyMark) {
    std::atomic<int> go{0}, done{0};
    std::thread worker([&] {
        Allocate(1); // its first allocation gives it a slot
        for (int frame = 1; frame <= 12; ++frame) {
            while (go.load() < frame)
                std::this_thread::yield();
            Allocate(frame <= 2 ? 50 : 5);
            done.store(frame);
        }
    });
    RunReport report;
    long long frames = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 3) report.MarkSteady(frames);
        go.store(frame);
        while (done.load() < frame)
            std::this_thread::yield();
        Allocate(frame <= 2 ? 30 : 2);
        report.AddFrame(1.0, 0.1);
        ++frames;
    }
    const auto t = report.ToJson(frames, 1.0, 1.0, 0, 0)["timing"];
    worker.join();
    EXPECT_EQ(t["allocations_per_frame"], 2);
    EXPECT_EQ(t["process_allocations_per_frame"], 7);
    std::map<std::string, double> byThread;
    for (const auto& row : t["allocations_per_frame_by_thread"])
        byThread[row["thread"].get<std::string>().substr(0, 4)] += row["per_frame"].get<double>();
    EXPECT_EQ(byThread["main"], 2.0) << t.dump();
    EXPECT_EQ(byThread.size(), 2u) << t.dump();
    for (const auto& [name, perFrame] : byThread) {
        if (name == "main") continue;
        EXPECT_EQ(perFrame, 5.0) << name;
    }
}

// Frame times go into fixed buckets, so a four-hour run reports from the same memory as a short one; the
// percentiles stay within the buckets' 1 %.
TEST(RunReportTest, PercentilesFromTheBucketsAreWithinABucketAndTheMaximumIsExact) {
    RunReport report;
    for (int round = 0; round < 3; ++round)
        for (int ms = 1; ms <= 1000; ++ms)
            report.AddFrame(ms * 0.01, 0.001);
    report.AddFrame(0, 0);         // a frame too short to time
    report.AddFrame(123.456, 0.5); // one long hitch
    for (uint32_t calls : {12u, 10u, 30u, 12u})
        report.AddDrawCalls(calls);
    const auto t = report.ToJson(3002, 50, 1, 0, 0)["timing"];
    EXPECT_NEAR(t["frame_ms"]["p50"].get<double>(), 5.0, 0.1); // a bucket, plus the data's own 0.01 steps
    EXPECT_NEAR(t["frame_ms"]["p90"].get<double>(), 9.0, 0.18);
    EXPECT_NEAR(t["frame_ms"]["p99"].get<double>(), 9.9, 0.2);
    EXPECT_DOUBLE_EQ(t["frame_ms"]["max"].get<double>(), 123.456);
    EXPECT_NEAR(t["physics_ms"]["total"].get<double>(), 3.5, 1e-9);
    EXPECT_GT(t["peak_rss_kb"].get<long long>(), 0);
    EXPECT_EQ(t["draw_calls"]["median"], 12);
    EXPECT_EQ(t["draw_calls"]["max"], 30);
}

TEST(RunReportTest, NoFramesReportZeros) {
    const auto t = RunReport().ToJson(0, 0, 0, 0, 0)["timing"];
    for (const char* p : {"p50", "p90", "p99", "max"})
        EXPECT_EQ(t["frame_ms"][p].get<double>(), 0.0) << p;
}

} // namespace
} // namespace kw
