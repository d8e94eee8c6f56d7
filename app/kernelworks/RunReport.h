#pragma once
// What a run measured: frame times, physics time, counts; written as JSON at the end of the run.
#include "app/kernelworks/AllocationCounter.h"

#include <nlohmann/json.hpp>

#include <array>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kw {

class RunReport {
  public:
    RunReport();
    // One turn of the frame loop ended; its heap allocations are read from the allocation counter (those
    // of the main thread, which calls this, and of the whole process since the last call).
    void AddFrame(double frameMs, double physicsMs);
    // Play has settled (start-up is over): allocation figures count from the next frame on. Returns true.
    bool MarkSteady(long long frames);
    // Draw calls of a drawn frame (windowed runs); reported as median and max per frame.
    void AddDrawCalls(uint32_t drawCalls) {
        ++_drawCalls[drawCalls];
        ++_drawnFrames;
    }
    // Fields the game adds (money, stages, pieces...), gathered when the report is written.
    static void AddContributor(std::function<void(nlohmann::json&)> fn);
    nlohmann::json ToJson(long long frames, double gameSeconds, double wallSeconds, size_t objects,
                          size_t bodies) const;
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
    // Frames by their number of allocations (main thread, whole process), kept the same way, counted
    // from the steady mark (from the start while there is none).
    std::map<uint32_t, long long> _allocations, _processAllocations;
    long long _allocationFrames = 0;
    uint64_t _lastMain = 0, _lastProcess = 0;
    // The histograms' own allocations since the steady mark, which no frame made.
    uint64_t _ownAllocations = 0;
    // Each thread's count at the steady mark, by the counter's slot.
    std::vector<uint64_t> _threadsAtSteady;
    // ... and at the end of the last frame.
    std::array<uint64_t, AllocationCounter::MAX_THREADS> _threadsAtLastFrame{};
    long long _steadyFrame = -1;
};

} // namespace kw
