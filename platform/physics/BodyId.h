#pragma once
// Handle to a body of a PhysicsWorld; the generation tells a destroyed body apart from the next one in its
// slot.
#include <cstdint>
#include <functional>

namespace kw {

struct BodyId {
    uint32_t index = 0;
    // 0 never names a body, so a default-constructed id is always rejected.
    uint32_t generation = 0;

    constexpr bool IsNull() const { return generation == 0; }
    constexpr uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
    constexpr bool operator==(const BodyId&) const = default;
};

} // namespace kw

template <> struct std::hash<kw::BodyId> {
    size_t operator()(kw::BodyId id) const noexcept { return std::hash<uint64_t>{}(id.Packed()); }
};
