#pragma once
// Opaque id of a GPU resource owned by a renderer; id 0 means "none".
#include <cstdint>
#include <functional>

namespace kw {

template <typename Tag> struct ResourceHandle {
    uint32_t id = 0;

    constexpr bool IsValid() const { return id != 0; }
    constexpr explicit operator bool() const { return IsValid(); }
    constexpr bool operator==(const ResourceHandle&) const = default;
};

struct MeshTag;
struct TextureTag;
using MeshHandle = ResourceHandle<MeshTag>;
using TextureHandle = ResourceHandle<TextureTag>;

} // namespace kw

template <typename Tag> struct std::hash<kw::ResourceHandle<Tag>> {
    size_t operator()(kw::ResourceHandle<Tag> h) const noexcept { return std::hash<uint32_t>{}(h.id); }
};
