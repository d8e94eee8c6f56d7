#include "app/kernelworks/RunReport.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(RunReportTest, AllocationsPerFrameIsTheMedianOfTheRunsFrames) {
    const struct Row {
        std::vector<uint64_t> frames;
        unsigned median;
    } rows[] = {{{}, 0}, {{7}, 7}, {{40, 1, 2}, 2}, {{0, 0, 9, 9, 9}, 9}, {{3, 1, 2, 100}, 3}};
    for (const Row& row : rows) {
        RunReport report;
        for (uint64_t a : row.frames)
            report.AddFrame(1.0, 0.1, a);
        const auto j = report.ToJson(static_cast<long long>(row.frames.size()), 1.0, 1.0, 0, 0);
        EXPECT_EQ(j["timing"]["allocations_per_frame"].get<unsigned>(), row.median)
            << row.frames.size() << " frames";
    }
}

// Frame times go into fixed buckets, so a four-hour run reports from the same memory as a short one; the
// percentiles stay within the buckets' 1 %.
TEST(RunReportTest, PercentilesFromTheBucketsAreWithinABucketAndTheMaximumIsExact) {
    RunReport report;
    for (int round = 0; round < 3; ++round)
        for (int ms = 1; ms <= 1000; ++ms)
            report.AddFrame(ms * 0.01, 0.001, 0);
    report.AddFrame(0, 0, 0);      // a frame too short to time
    report.AddFrame(123.456, 0.5, 0); // one long hitch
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
