#include "app/kernelworks/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace kw {
namespace {

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    return out;
}

// A traced allocation still counts once, the stack written for it does not count, and each stack is a
// block of "module +0xOFFSET" lines ended by a blank line, as the grouping script reads them.
TEST(AllocationCounterTest, TracingWritesOneStackPerAllocationAndCountsOnlyTheProgramsOwn) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);

    AllocationCounter::TraceThisThread(fd);
    const uint64_t before = AllocationCounter::ThisThread();
    auto a = std::make_unique<int>(1);
    auto b = std::make_unique<long[]>(64);
    const uint64_t made = AllocationCounter::ThisThread() - before;
    AllocationCounter::TraceThisThread(-1);
    auto untraced = std::make_unique<int>(2);

    EXPECT_EQ(made, 2u);
    const std::string trace = ReadAll(fd);
    std::fclose(file);
    size_t blocks = 0, lines = 0;
    for (size_t at = 0; at < trace.size();) {
        const size_t end = trace.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "the trace ends inside a line";
        const std::string line = trace.substr(at, end - at);
        if (line.empty()) {
            ++blocks;
        } else {
            ++lines;
            EXPECT_NE(line.find(" +0x"), std::string::npos) << line;
        }
        at = end + 1;
    }
    EXPECT_EQ(blocks, 2u) << "one stack per allocation made while tracing:\n" << trace;
    EXPECT_GE(lines, 2u);
    EXPECT_NE(trace.find("app_tests"), std::string::npos) << "the calling binary is named in the stack";
}

} // namespace
} // namespace kw
