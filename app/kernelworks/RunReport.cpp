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

int BucketOf(double ms) {
    if (!(ms > RunReport::SMALLEST_MS)) return 0;
    const double b = std::ceil(std::log(ms / RunReport::SMALLEST_MS) / std::log(RunReport::BUCKET_GROWTH));
    return int(std::min<double>(b, RunReport::BUCKETS - 1));
}
} // namespace

void RunReport::AddFrame(double frameMs, double physicsMs, uint64_t allocations) {
    ++_allocations[uint32_t(std::min<uint64_t>(allocations, UINT32_MAX))];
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

void RunReport::AddContributor(std::function<void(nlohmann::json&)> fn) { Contributors().push_back(std::move(fn)); }

nlohmann::json RunReport::ToJson(long long frames, double gameSeconds, double wallSeconds, size_t objects,
                                 size_t bodies) const {
    nlohmann::json j;
    j["frames"] = frames;
    j["game_seconds"] = gameSeconds;
    // Everything under "timing" depends on the machine; the rest repeats exactly for a seed and a script.
    nlohmann::json& t = j["timing"];
    t["wall_seconds"] = wallSeconds;
    t["frame_ms"] = {{"p50", Percentile(0.5)}, {"p90", Percentile(0.9)}, {"p99", Percentile(0.99)},
                     {"max", _maxFrameMs}};
    // Machine-dependent too: the most memory the process held at once.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) t["peak_rss_kb"] = usage.ru_maxrss;
    t["physics_ms"] = {{"total", _physicsMs}, {"per_frame", frames > 0 ? _physicsMs / double(frames) : 0.0}};
    // Heap allocations of the main thread while a frame ran (the frame loop, the game and drawing).
    t["allocations_per_frame"] = MedianOf(_allocations, _frameCount);
    if (_drawnFrames > 0) {
        t["draw_calls"] = {{"median", MedianOf(_drawCalls, _drawnFrames)}, {"max", _drawCalls.rbegin()->first}};
    }
    j["objects"] = objects;
    j["bodies"] = bodies;
    for (auto& c : Contributors()) c(j);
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
