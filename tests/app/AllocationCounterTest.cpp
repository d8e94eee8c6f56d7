#include "app/kernelworks/AllocationCounter.h"
#include "app/kernelworks/CommandLine.h"
#include "app/kernelworks/GameRunner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace kw {
namespace {

// Through a volatile pointer, so the compiler cannot drop a malloc and free pair.
void* (*volatile g_malloc)(size_t) = std::malloc;

std::string ReadAll(int fd) {
    std::string out;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    return out;
}

// Every member of the malloc family counts once on the calling thread and once for the process, whether
// the program or a library (here the C library's own strdup) calls it; freeing counts nothing.
TEST(AllocationCounterTest, EveryAllocationFunctionCountsOnceForTheThreadAndTheProcess) {
    ASSERT_TRUE(AllocationCounter::Active());
    char* volatile keep = nullptr;
    const struct {
        const char* name;
        std::function<void()> call;
    } rows[] = {
        {"malloc", [&] { keep = static_cast<char*>(std::malloc(10)); }},
        {"calloc", [&] { keep = static_cast<char*>(std::calloc(3, 10)); }},
        {"realloc", [&] { keep = static_cast<char*>(std::realloc(std::malloc(8), 4000)); }},
        {"reallocarray", [&] { keep = static_cast<char*>(reallocarray(nullptr, 4, 10)); }},
        {"posix_memalign",
         [&] {
             void* p = nullptr;
             if (posix_memalign(&p, 64, 100) == 0) keep = static_cast<char*>(p);
         }},
        {"aligned_alloc", [&] { keep = static_cast<char*>(aligned_alloc(64, 128)); }},
        {"memalign", [&] { keep = static_cast<char*>(memalign(32, 100)); }},
        {"valloc", [&] { keep = static_cast<char*>(valloc(100)); }},
        {"strdup", [&] { keep = strdup("a string the C library copies"); }},
        {"operator new", [&] { keep = new char[40]; }},
    };
    for (const auto& row : rows) {
        const uint64_t thread = AllocationCounter::ThisThread(), process = AllocationCounter::Process();
        row.call();
        const uint64_t madeHere = AllocationCounter::ThisThread() - thread;
        const uint64_t madeAll = AllocationCounter::Process() - process;
        ASSERT_NE(keep, nullptr) << row.name;
        const uint64_t expected = std::string_view(row.name) == "realloc" ? 2u : 1u; // its malloc too
        EXPECT_EQ(madeHere, expected) << row.name;
        EXPECT_EQ(madeAll, expected) << row.name;
        if (std::string_view(row.name) == "operator new")
            delete[] keep;
        else
            std::free(keep);
        keep = nullptr;
        EXPECT_EQ(AllocationCounter::ThisThread() - thread, expected) << row.name << ": freeing counted";
    }

    // Another thread's allocations are the process's and that thread's, not this one's.
    const uint64_t thread = AllocationCounter::ThisThread();
    std::atomic<uint64_t> before{0}, after{0};
    std::atomic<int> slot{-1};
    std::thread worker([&] {
        std::free(g_malloc(1)); // a slot of its own
        before = AllocationCounter::Process();
        for (int i = 0; i < 25; ++i)
            std::free(g_malloc(16));
        after = AllocationCounter::Process();
        slot = AllocationCounter::ThisThreadSlot();
    });
    worker.join();
    EXPECT_EQ(after - before, 25u);
    ASSERT_GE(slot.load(), 0);
    EXPECT_NE(slot.load(), AllocationCounter::ThisThreadSlot());
    EXPECT_GE(AllocationCounter::ThreadAllocations(slot), 26u);
    EXPECT_LE(AllocationCounter::ThisThread() - thread, 3u) << "the thread's start, made here, and no more";
}

// The ctest entry app_allocations_match_a_preloaded_counter preloads a counter of its own (built from
// tests/support/AllocationPreload.cpp) into this binary: a headless game played here, with every thread it
// starts, must count exactly what that counter counts, in total and on this thread. Elsewhere it skips.
TEST(AllocationCounterPreload, AHeadlessGameCountsWhatAPreloadedCounterCounts) {
    using Reading = uint64_t (*)();
    auto theirProcess = reinterpret_cast<Reading>(dlsym(RTLD_DEFAULT, "kw_preload_process_allocations"));
    auto theirThread = reinterpret_cast<Reading>(dlsym(RTLD_DEFAULT, "kw_preload_thread_allocations"));
    if (!theirProcess || !theirThread) {
        if (std::getenv("KW_PRELOADED_ALLOCATION_COUNTER"))
            FAIL() << "the preloaded counter was asked for but is not in the process";
        GTEST_SKIP() << "needs the preloaded counter (ctest: app_allocations_match_a_preloaded_counter)";
    }
    TempFolder data;
    CommandLine options;
    options.headless = true;
    options.scene = 1;
    options.frames = 600;
    options.autotap = "6";
    options.dataDir = data.Path().string();

    const uint64_t ourProcess0 = AllocationCounter::Process(), theirProcess0 = theirProcess();
    const uint64_t ourThread0 = AllocationCounter::ThisThread(), theirThread0 = theirThread();
    ASSERT_EQ(RunGame(options), 0);
    const uint64_t ourThread = AllocationCounter::ThisThread() - ourThread0,
                   theirThreadMade = theirThread() - theirThread0;
    const uint64_t ourProcess = AllocationCounter::Process() - ourProcess0,
                   theirProcessMade = theirProcess() - theirProcess0;

    EXPECT_GT(ourProcess, 10000u) << "a game's start-up alone allocates more";
    EXPECT_EQ(ourProcess, theirProcessMade);
    EXPECT_EQ(ourThread, theirThreadMade);
    EXPECT_GT(ourProcess, ourThread) << "the game's other threads allocate too";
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
