/*
 * Packs the frozen axes of a body into one 32-bit value, with operators that combine and test the
 * flags through casts, since a scoped enum has no bitwise operators of its own.
 */
#pragma once
// Axes a rigidbody may not move along or turn about, as flags that combine with |.
#include <cstdint>

namespace kw {

enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    // The combined masks are 14 for position, 112 for rotation and 126 for both.
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    // Every bit of flag must be present: a set holding only FreezePositionX (2) does not have
    // FreezePosition (14). None is never reported as held.
    return (uint32_t(set) & uint32_t(flag)) == uint32_t(flag) && uint32_t(flag) != 0;
}

} // namespace kw
