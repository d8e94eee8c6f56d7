#pragma once
// An RGBA8 picture in memory, row 0 at the top (the order PNG files and text bitmaps use).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kw {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    const uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

} // namespace kw
