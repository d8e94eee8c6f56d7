#include "platform/engine/Random.h"

#include <cmath>

namespace kw {

namespace {
std::mt19937 g_rng{12345u};
}

void Random::InitState(uint32_t seed) { g_rng.seed(seed); }
std::mt19937& Random::Engine() { return g_rng; }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo; // an empty range answers its minimum, as the game code expects
    return std::uniform_int_distribution<int>(lo, hi - 1)(g_rng);
}

float Random::Range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    // 24 random bits mapped onto [0, 1] so both ends can come up.
    float u = float(g_rng() >> 8) / float((1u << 24) - 1);
    return lo + (hi - lo) * u;
}

float Random::Value() { return Range(0.0f, 1.0f); }

Vector3 Random::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

} // namespace kw
