#pragma once
// What a run measured: frame times, physics time, counts; written as JSON at the end of the run.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kw {

class RunReport {
public:
    void AddFrame(double frameMs, double physicsMs, uint64_t allocations);
    // Draw calls of a drawn frame (windowed runs); reported as median and max per frame.
    void AddDrawCalls(uint32_t drawCalls) {
        ++_drawCalls[drawCalls];
        ++_drawnFrames;
    }
    // Fields the game adds (money, stages, pieces...), gathered when the report is written.
    static void AddContributor(std::function<void(nlohmann::json&)> fn);
    nlohmann::json ToJson(long long frames, double gameSeconds, double wallSeconds, size_t objects, size_t bodies) const;
    bool Write(const std::string& file, const nlohmann::json& report, std::string& error) const;

    // Frame times are kept as counts in buckets 1 % wide, so hours of frames cost the same memory as one.
    static constexpr double BUCKET_GROWTH = 1.01;
    static constexpr double SMALLEST_MS = 0.001;
    static constexpr int BUCKETS = 2000; // up to about 440 s a frame; longer ones land in the last

private:
    double Percentile(double p) const;

    std::vector<long long> _frameBuckets = std::vector<long long>(BUCKETS, 0);
    long long _frameCount = 0;
    double _maxFrameMs = 0;
    double _physicsMs = 0;
    // Frames by their number of draw calls: a handful of distinct counts, however long the run.
    std::map<uint32_t, long long> _drawCalls;
    long long _drawnFrames = 0;
    // Frames by their number of main-thread allocations, kept the same way.
    std::map<uint32_t, long long> _allocations;
};

} // namespace kw
