#pragma once
// Places styled characters glyph by glyph: picks the font of each, applies kerning within a font, breaks
// lines (hard breaks, word wrap, anywhere between CJK characters) and aligns the lines in a box.
#include "platform/engine/Color.h"
#include "platform/ui/TextMarkup.h"
#include "platform/ui/TextSettings.h"

#include <cstddef>
#include <vector>

struct _TTF_Font;
using TTF_Font = _TTF_Font;

namespace kw {

class FontLibrary;

class TextLayout {
  public:
    struct Glyph {
        char32_t codepoint = 0;
        // The face that draws the glyph; for a missing glyph the primary face, whose metrics size its box.
        TTF_Font* font = nullptr;
        Color color;
        int size = 0;
        // Pen position from the start of the line, advance, and the ink box left and top from SDL_ttf.
        int x = 0;
        int advance = 0;
        int minX = 0;
        int maxY = 0;
        int maxX = 0;
        bool missing = false;
        // Spaces, tabs and zero-width breaks advance the pen but draw nothing.
        bool blank = false;
    };

    struct Line {
        std::size_t begin = 0, end = 0; // glyph range
        int width = 0;                  // pen extent without trailing blanks
        int inkLeft = 0;                // leftmost ink if left of the pen start (J, j), else 0
        int inkRight = 0;               // rightmost ink, can pass width by an overhang
        int ascent = 0, descent = 0, lineSkip = 0;
        int top = 0; // from the top of the text block
        int x = 0;   // alignment offset in the box
    };

    // baseSize is the size untagged text is drawn at; <size=N> tags scale by baseSize / settings.fontSize.
    static TextLayout Build(FontLibrary& fonts, const std::vector<TextMarkup::Char>& chars, int baseSize,
                            const TextSettings& settings);
    // The same in place: the glyph and line storage of the last layout is reused.
    void Rebuild(FontLibrary& fonts, const std::vector<TextMarkup::Char>& chars, int baseSize,
                 const TextSettings& settings);

    // Offsets lines (horizontally) and the block (vertically) for a box of this size; without a box width,
    // lines move right by any ink left of the pen so that it is not cut off.
    void Align(int boxWidth, int boxHeight, TextAlignH alignH, TextAlignV alignV);

    // Within the settings' box on each axis the box is set on (wrapped lines count by their width).
    bool Fits(const TextSettings& settings) const;

    const std::vector<Glyph>& Glyphs() const { return _glyphs; }
    const std::vector<Line>& Lines() const { return _lines; }
    int Width() const;    // widest line
    int InkWidth() const; // widest line including overhanging ink on both sides
    int Height() const { return _height; }
    int OffsetY() const { return _offsetY; }
    int BaseSize() const { return _baseSize; }
    // Distinct codepoints no font has, in order of appearance, and how many glyphs that made.
    const std::vector<char32_t>& MissingCodepoints() const { return _missingCodepoints; }
    int MissingCount() const { return _missingCount; }

  private:
    std::vector<Glyph> _glyphs;
    std::vector<Line> _lines;
    std::vector<char32_t> _missingCodepoints;
    // Scratch of Rebuild: kerning against the glyph before (same face only), glyph index of each hard break.
    std::vector<int> _kerns;
    std::vector<std::size_t> _hardBreaks;
    int _missingCount = 0;
    int _height = 0;
    int _offsetY = 0;
    int _baseSize = 0;
};

} // namespace kw
