#pragma once
// What a run measured: frame times, physics time, counts; written as JSON at the end of the run.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kw {

class RunReport {
public:
    void AddFrame(double frameMs, double physicsMs, uint64_t allocations);
    // Draw calls of a drawn frame (windowed runs); reported as median and max per frame.
    void AddDrawCalls(uint32_t drawCalls) { _drawCalls.push_back(drawCalls); }
    // Fields the game adds (money, stages, pieces...), gathered when the report is written.
    static void AddContributor(std::function<void(nlohmann::json&)> fn);
    nlohmann::json ToJson(long long frames, double gameSeconds, double wallSeconds, size_t objects, size_t bodies) const;
    bool Write(const std::string& file, const nlohmann::json& report, std::string& error) const;

private:
    std::vector<float> _frameMs;
    std::vector<uint32_t> _allocations;
    double _physicsMs = 0;
    std::vector<uint32_t> _drawCalls;
};

} // namespace kw
