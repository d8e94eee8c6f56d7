#pragma once
// Axis-aligned rectangle with a bottom-left origin: viewports (0..1), overlay pixels and uv ranges.
namespace kw {

struct RenderRect {
    float x = 0, y = 0, width = 1, height = 1;

    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr bool operator==(const RenderRect&) const = default;
};

} // namespace kw
