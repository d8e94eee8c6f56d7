#include "app/kernelworks/RunReport.h"

#include <gtest/gtest.h>

namespace {

TEST(RunReport, AllocationsPerFrameIsTheMedianOfTheRunsFrames) {
    const struct Row {
        std::vector<uint64_t> frames;
        unsigned median;
    } rows[] = {{{}, 0}, {{7}, 7}, {{40, 1, 2}, 2}, {{0, 0, 9, 9, 9}, 9}, {{3, 1, 2, 100}, 3}};
    for (const Row& row : rows) {
        kw::RunReport report;
        for (uint64_t a : row.frames)
            report.AddFrame(1.0, 0.1, a);
        const auto j = report.ToJson(static_cast<long long>(row.frames.size()), 1.0, 1.0, 0, 0);
        EXPECT_EQ(j["timing"]["allocations_per_frame"].get<unsigned>(), row.median)
            << row.frames.size() << " frames";
    }
}

} // namespace
