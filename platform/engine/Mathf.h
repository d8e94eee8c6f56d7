#pragma once
// Scalar helpers with the engine's conventions (degrees at the API, clamping like the game code expects).
#include <algorithm>
#include <cmath>

namespace kw {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float DEG2RAD = PI / 180.0f;
    static constexpr float RAD2DEG = 180.0f / PI;
    static constexpr float EPSILON = 1e-6f;

    static float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Wraps any angle into [0, 360).
    static float Repeat360(float deg) {
        float r = std::fmod(deg, 360.0f);
        if (r < 0) r += 360.0f;
        if (r >= 360.0f) r -= 360.0f;
        return r;
    }
    // Shortest signed difference b - a in (-180, 180].
    static float DeltaAngle(float a, float b) {
        float d = Repeat360(b - a);
        return d > 180.0f ? d - 360.0f : d;
    }
    static bool Approximately(float a, float b) {
        return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    }
};

} // namespace kw
