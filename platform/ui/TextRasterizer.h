#pragma once
// Renders a UTF-8 string to an RGBA bitmap, glyph by glyph with per-glyph font fallback, in the layout the
// settings ask for (wrap, alignment, best fit, rich text).
#include "platform/ui/TextBitmap.h"
#include "platform/ui/TextDecoder.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMarkup.h"
#include "platform/ui/TextSettings.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace kw {

class FontLibrary;

class TextRasterizer {
  public:
    // Neither side of a bitmap exceeds this; longer text is clipped.
    static constexpr int MAX_BITMAP_SIDE = 4096;

    explicit TextRasterizer(FontLibrary& fonts) : _fonts(fonts) {}

    // Never fails: invalid UTF-8 and codepoints no font has are drawn as U+FFFD and boxes, counted in the
    // bitmap, described in its diagnostics and logged (each problem a limited number of times).
    TextBitmap Render(std::string_view utf8, const TextSettings& settings);
    // The same into a bitmap kept by the caller: its pixel storage is reused when it is large enough, and
    // the decoding, markup and layout reuse the rasterizer's own, so a redraw of a text in a box of the same
    // size allocates nothing.
    void Render(std::string_view utf8, const TextSettings& settings, TextBitmap& into);

    // Off: texts are laid out (sizes, lines, fit, missing glyphs and their reports) but no pixel is drawn
    // and the bitmap's pixels stay empty, for runs that show nothing.
    void SetDrawsPixels(bool draws) { _drawsPixels = draws; }
    bool DrawsPixels() const { return _drawsPixels; }

    // Layouts done so far, for telling a cached result from a fresh one.
    std::uint64_t RenderCount() const { return _renderCount; }

  private:
    void Draw(const TextLayout& layout, TextBitmap& bitmap) const;
    void Report(const TextBitmap& bitmap, const TextLayout& layout, std::string_view utf8);

    FontLibrary& _fonts;
    // Kept between renders for their storage.
    TextDecoder::Result _decoded;
    std::vector<TextMarkup::Char> _chars;
    TextMarkup::Stacks _stacks;
    TextLayout _layout, _trial;
    std::uint64_t _renderCount = 0;
    bool _drawsPixels = true;
    std::unordered_set<char32_t> _reportedMissing;
    int _invalidReports = 0;
};

} // namespace kw
