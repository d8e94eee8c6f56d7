#pragma once
// A rendered string: RGBA8 pixels plus what went wrong while rendering it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kw {

struct TextBitmap {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, R G B A, rows top to bottom, straight (not premultiplied) alpha. Colour comes
    // from TextSettings::color and <color> tags; transparent pixels carry the base colour so that filtering
    // does not darken the edges.
    std::vector<std::uint8_t> pixels;
    // Codepoints neither font has; each is drawn as a box.
    int missingGlyphs = 0;
    // Bytes that were not valid UTF-8; each run of them is drawn as U+FFFD.
    int invalidBytes = 0;
    int lineCount = 0;
    // The size the text was drawn at (the fitted one under best fit).
    int fontSize = 0;
    // Part of the text lies outside the bitmap (it did not fit the box).
    bool clipped = false;
    // Human-readable account of missing glyphs and invalid bytes; empty when there were none.
    std::string diagnostics;

    std::uint8_t AlphaAt(int x, int y) const {
        return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
    }
    std::size_t ByteSize() const { return pixels.size() + diagnostics.size() + sizeof(TextBitmap); }
};

} // namespace kw
