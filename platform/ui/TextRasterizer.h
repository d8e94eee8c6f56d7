#pragma once
// Renders a UTF-8 string to an RGBA bitmap, glyph by glyph with per-glyph font fallback, in the layout the
// settings ask for (wrap, alignment, best fit, rich text).
#include "platform/ui/TextBitmap.h"
#include "platform/ui/TextSettings.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace kw {

class FontLibrary;
class TextLayout;

class TextRasterizer {
  public:
    // Neither side of a bitmap exceeds this; longer text is clipped.
    static constexpr int MAX_BITMAP_SIDE = 4096;

    explicit TextRasterizer(FontLibrary& fonts) : _fonts(fonts) {}

    // Never fails: invalid UTF-8 and codepoints no font has are drawn as U+FFFD and boxes, counted in the
    // bitmap, described in its diagnostics and logged (each problem a limited number of times).
    TextBitmap Render(std::string_view utf8, const TextSettings& settings);

    // Layouts done so far, for telling a cached result from a fresh one.
    std::uint64_t RenderCount() const { return _renderCount; }

  private:
    void Draw(const TextLayout& layout, TextBitmap& bitmap) const;
    void Report(const TextBitmap& bitmap, const TextLayout& layout, std::string_view utf8);

    FontLibrary& _fonts;
    std::uint64_t _renderCount = 0;
    std::unordered_set<char32_t> _reportedMissing;
    int _invalidReports = 0;
};

} // namespace kw
