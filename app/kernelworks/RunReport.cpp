#include "app/kernelworks/RunReport.h"

#include <algorithm>
#include <fstream>

namespace kw {

namespace {
std::vector<std::function<void(nlohmann::json&)>>& Contributors() {
    static std::vector<std::function<void(nlohmann::json&)>> c;
    return c;
}
} // namespace

void RunReport::AddFrame(double frameMs, double physicsMs, uint64_t allocations) {
    _frameMs.push_back(float(frameMs));
    _allocations.push_back(uint32_t(std::min<uint64_t>(allocations, UINT32_MAX)));
    _physicsMs += physicsMs;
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
    std::vector<float> sorted = _frameMs;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) -> double {
        if (sorted.empty()) return 0.0;
        size_t i = size_t(p * double(sorted.size() - 1) + 0.5);
        return sorted[std::min(i, sorted.size() - 1)];
    };
    t["frame_ms"] = {{"p50", pct(0.5)}, {"p90", pct(0.9)}, {"p99", pct(0.99)}, {"max", pct(1.0)}};
    t["physics_ms"] = {{"total", _physicsMs}, {"per_frame", frames > 0 ? _physicsMs / double(frames) : 0.0}};
    // Heap allocations of the main thread while a frame ran (the frame loop, the game and drawing).
    std::vector<uint32_t> allocs = _allocations;
    std::sort(allocs.begin(), allocs.end());
    t["allocations_per_frame"] = allocs.empty() ? 0u : allocs[allocs.size() / 2];
    if (!_drawCalls.empty()) {
        std::vector<uint32_t> calls = _drawCalls;
        std::sort(calls.begin(), calls.end());
        t["draw_calls"] = {{"median", calls[calls.size() / 2]}, {"max", calls.back()}};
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
