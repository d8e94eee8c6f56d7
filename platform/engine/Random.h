#pragma once
// Seeded global random source with the engine's ranges: int max is exclusive, float max inclusive.
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <random>

namespace kw {

class Random {
public:
    static void InitState(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value(); // 0..1 inclusive
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static std::mt19937& Engine();
};

} // namespace kw
