#include "app/kernelworks/RunReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <sys/resource.h>

namespace kw {

namespace {
std::vector<std::function<void(nlohmann::json&)>>& Contributors() {
    static std::vector<std::function<void(nlohmann::json&)>> c;
    return c;
}
} // namespace

namespace {
// The median of a histogram of counts (value -> frames).
uint32_t MedianOf(const std::map<uint32_t, long long>& histogram, long long total) {
    long long seen = 0;
    uint32_t median = 0;
    for (const auto& [value, count] : histogram) {
        seen += count;
        median = value;
        if (seen > total / 2) break;
    }
    return median;
}

// The thread's name as the kernel has it, or its id once it has ended.
std::string ThreadName(int slot) {
    const int tid = AllocationCounter::ThreadId(slot);
    if (tid == 0) return "later threads";
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    if (in && std::getline(in, name) && !name.empty()) return name + " " + std::to_string(tid);
    return "ended " + std::to_string(tid);
}

int BucketOf(double ms) {
    if (!(ms > RunReport::SMALLEST_MS)) return 0;
    const double b = std::ceil(std::log(ms / RunReport::SMALLEST_MS) / std::log(RunReport::BUCKET_GROWTH));
    return int(std::min<double>(b, RunReport::BUCKETS - 1));
}
} // namespace

RunReport::RunReport()
    : _lastMain(AllocationCounter::ThisThread()), _lastProcess(AllocationCounter::Process()) {}

bool RunReport::MarkSteady(long long frames) {
    _allocations.clear();
    _processAllocations.clear();
    _allocationFrames = 0;
    _ownAllocations = 0;
    _steadyFrame = frames;
    _threadsAtSteady.assign(size_t(AllocationCounter::MAX_THREADS), 0);
    for (int i = 0; i < AllocationCounter::ThreadCount(); ++i)
        _threadsAtSteady[size_t(i)] = AllocationCounter::ThreadAllocations(i);
    _lastMain = AllocationCounter::ThisThread();
    _lastProcess = AllocationCounter::Process();
    return true;
}

void RunReport::AddFrame(double frameMs, double physicsMs) {
    const uint64_t main = AllocationCounter::ThisThread(), process = AllocationCounter::Process();
    ++_allocations[uint32_t(std::min<uint64_t>(main - _lastMain, UINT32_MAX))];
    ++_processAllocations[uint32_t(std::min<uint64_t>(process - _lastProcess, UINT32_MAX))];
    ++_allocationFrames;
    // Read again: a new histogram bucket is an allocation of its own, which is the report's, not the frame's.
    _lastMain = AllocationCounter::ThisThread();
    _lastProcess = AllocationCounter::Process();
    _ownAllocations += _lastMain - main;
    for (int i = 0; i < AllocationCounter::ThreadCount(); ++i)
        _threadsAtLastFrame[size_t(i)] = AllocationCounter::ThreadAllocations(i);
    ++_frameBuckets[size_t(BucketOf(frameMs))];
    ++_frameCount;
    _maxFrameMs = std::max(_maxFrameMs, frameMs);
    _physicsMs += physicsMs;
}

// The upper edge of the bucket that holds the p-th frame, so within 1 % of the exact figure.
double RunReport::Percentile(double p) const {
    if (_frameCount == 0) return 0.0;
    const long long rank = (long long)(p * double(_frameCount - 1) + 0.5);
    long long seen = 0;
    for (int b = 0; b < BUCKETS; ++b) {
        seen += _frameBuckets[size_t(b)];
        if (seen > rank) return std::min(_maxFrameMs, SMALLEST_MS * std::pow(BUCKET_GROWTH, b));
    }
    return _maxFrameMs;
}

void RunReport::AddContributor(std::function<void(nlohmann::json&)> fn) {
    Contributors().push_back(std::move(fn));
}

nlohmann::json RunReport::ToJson(long long frames, double gameSeconds, double wallSeconds, size_t objects,
                                 size_t bodies) const {
    nlohmann::json j;
    j["frames"] = frames;
    j["game_seconds"] = gameSeconds;
    // Everything under "timing" depends on the machine; the rest repeats exactly for a seed and a script.
    nlohmann::json& t = j["timing"];
    t["wall_seconds"] = wallSeconds;
    t["frame_ms"] = {
        {"p50", Percentile(0.5)}, {"p90", Percentile(0.9)}, {"p99", Percentile(0.99)}, {"max", _maxFrameMs}};
    // Machine-dependent too: the most memory the process held at once.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) t["peak_rss_kb"] = usage.ru_maxrss;
    t["physics_ms"] = {{"total", _physicsMs}, {"per_frame", frames > 0 ? _physicsMs / double(frames) : 0.0}};
    // Heap allocations a steady frame makes (every call of the malloc family, operator new included): the
    // main thread's median, the whole process's median, and each thread's mean.
    t["allocations_per_frame"] = MedianOf(_allocations, _allocationFrames);
    t["process_allocations_per_frame"] = MedianOf(_processAllocations, _allocationFrames);
    if (_steadyFrame >= 0 && frames > _steadyFrame) {
        const int mainSlot = AllocationCounter::ThisThreadSlot();
        nlohmann::json& threads = t["allocations_per_frame_by_thread"] = nlohmann::json::array();
        for (int i = 0; i < AllocationCounter::ThreadCount(); ++i) {
            const uint64_t made = _threadsAtLastFrame[size_t(i)] - _threadsAtSteady[size_t(i)] -
                                  (i == mainSlot ? _ownAllocations : 0);
            if (made == 0) continue;
            threads.push_back({{"thread", i == mainSlot ? std::string("main") : ThreadName(i)},
                               {"per_frame", double(made) / double(frames - _steadyFrame)}});
        }
    }
    if (_drawnFrames > 0) {
        t["draw_calls"] = {{"median", MedianOf(_drawCalls, _drawnFrames)},
                           {"max", _drawCalls.rbegin()->first}};
    }
    j["objects"] = objects;
    j["bodies"] = bodies;
    for (auto& c : Contributors())
        c(j);
    return j;
}

bool RunReport::Write(const std::string& file, const nlohmann::json& report, std::string& error) const {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write the report " + file;
        return false;
    }
    out << report.dump(2) << "\n";
    out.flush();
    if (!out) {
        error = "cannot write the report " + file;
        return false;
    }
    return true;
}

} // namespace kw
