/*
 * Places a string's glyphs into lines. Rebuild first turns the characters into measured glyphs,
 * with kerning and hard breaks kept in side arrays, then wraps each paragraph and stacks the
 * lines; Align afterwards sets where the lines and the whole block sit in the box. Glyph x is
 * relative to its line, and lines refer to glyphs by half-open index ranges. Glyphs hold face
 * pointers owned by the FontLibrary, so the library must outlive the use of a layout.
 */
#include "platform/ui/TextLayout.h"

#include "platform/ui/FontLibrary.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kw {

namespace {
// Missing glyphs are drawn as a box this wide and tall, in ems.
constexpr double MISSING_ADVANCE = 0.6;
constexpr double MISSING_HEIGHT = 0.7;
constexpr int TAB_SPACES = 4;
constexpr char32_t ZERO_WIDTH_SPACE = 0x200B;
constexpr char32_t IDEOGRAPHIC_SPACE = 0x3000;

// Marks characters that allow a line break beside them without a space. Hangul syllables are
// included, and the last range takes in the supplementary ideographic planes.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing punctuation stays on the line of the character before it; opening punctuation and currency signs
// stay with what follows.
constexpr std::u32string_view NO_BREAK_BEFORE = U"、。，．：；！？）」』】〉》〕ー％…·,.!?:;)]}%";
constexpr std::u32string_view NO_BREAK_AFTER = U"「『【〈《〔（([{$¥￥";

bool NoBreakBefore(char32_t c) {
    return NO_BREAK_BEFORE.find(c) != std::u32string_view::npos;
}
bool NoBreakAfter(char32_t c) {
    return NO_BREAK_AFTER.find(c) != std::u32string_view::npos;
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == IDEOGRAPHIC_SPACE || c == ZERO_WIDTH_SPACE;
}
bool IsNewline(char32_t c) {
    return c == '\n' || c == 0x2028 || c == 0x2029;
}
// Controls and invisible format characters: neither drawn nor counted as missing.
bool IsIgnored(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F) || (c >= 0x200C && c <= 0x200F) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

// Needs i >= 1, since it looks at the glyph before. A blank before permits a break even in front
// of closing punctuation; without one, at least one neighbour must be CJK.
bool CanBreakBefore(const std::vector<TextLayout::Glyph>& glyphs, std::size_t i) {
    const auto& cur = glyphs[i];
    const auto& prev = glyphs[i - 1];
    if (cur.blank) return false; // blanks hang at the end of the line instead
    if (prev.blank) return true;
    return (IsCjk(prev.codepoint) || IsCjk(cur.codepoint)) && !NoBreakBefore(cur.codepoint) &&
           !NoBreakAfter(prev.codepoint);
}
} // namespace

TextLayout TextLayout::Build(FontLibrary& fonts, const std::vector<TextMarkup::Char>& chars, int baseSize,
                             const TextSettings& settings) {
    TextLayout layout;
    layout.Rebuild(fonts, chars, baseSize, settings);
    return layout;
}

void TextLayout::Rebuild(FontLibrary& fonts, const std::vector<TextMarkup::Char>& chars, int baseSize,
                         const TextSettings& settings) {
    TextLayout& layout = *this;
    // Clearing keeps the vectors' storage, so rebuilding the same layout for similar text needs
    // few new allocations.
    _glyphs.clear();
    _lines.clear();
    _missingCodepoints.clear();
    _kerns.clear();
    _hardBreaks.clear();
    _missingCount = 0;
    _height = 0;
    _offsetY = 0;
    _baseSize = baseSize;
    auto& glyphs = _glyphs;
    glyphs.reserve(chars.size());
    auto& kerns = _kerns;
    auto& hardBreaks = _hardBreaks;
    kerns.reserve(chars.size());

    for (const auto& c : chars) {
        if (IsNewline(c.codepoint)) {
            // A newline is stored as the index of the glyph that follows it and has no glyph
            // itself. Two equal entries therefore mean an empty line.
            hardBreaks.push_back(glyphs.size());
            continue;
        }
        if (IsIgnored(c.codepoint)) continue;
        int size = baseSize;
        if (c.size > 0) {
            // Tagged sizes shrink or grow with the base size: a tag of 20 with fontSize 40 and
            // baseSize 30 gives 15. The max avoids dividing by zero.
            double scaled = double(c.size) * baseSize / std::max(1, settings.fontSize);
            size = std::clamp(int(std::lround(scaled)), FontLibrary::MIN_PIXEL_SIZE,
                              FontLibrary::MAX_PIXEL_SIZE);
        }
        Glyph g;
        g.codepoint = c.codepoint;
        g.color = c.color;
        g.size = size;
        g.blank = IsBlank(c.codepoint);
        // Tabs and zero-width spaces are looked up and measured as a plain space, so they are not
        // reported missing; their advance is corrected below.
        const char32_t measured =
            (c.codepoint == '\t' || c.codepoint == ZERO_WIDTH_SPACE) ? U' ' : c.codepoint;
        const auto slot = fonts.Which(measured, c.bold);
        g.font = fonts.Get(slot.value_or(FontSlot::Primary), size, c.bold);
        // Glyphs without a face are dropped, because the metric calls here and in emitLine need
        // one.
        if (!g.font) continue;
        if (!slot) {
            g.missing = true;
            g.advance = std::max(1, int(std::lround(size * MISSING_ADVANCE)));
            g.maxX = g.advance;
            g.maxY = int(std::lround(size * MISSING_HEIGHT));
            // Counts each occurrence, while the list below keeps each codepoint once.
            ++layout._missingCount;
            auto& seen = layout._missingCodepoints;
            if (std::find(seen.begin(), seen.end(), c.codepoint) == seen.end()) seen.push_back(c.codepoint);
        } else {
            int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
            TTF_GlyphMetrics32(g.font, measured, &minX, &maxX, &minY, &maxY, &advance);
            g.minX = minX;
            g.maxX = maxX;
            g.maxY = maxY;
            g.advance = advance;
        }
        if (c.codepoint == '\t') g.advance *= TAB_SPACES;
        if (c.codepoint == ZERO_WIDTH_SPACE) g.advance = 0;

        int kern = 0;
        // No kerning is taken across a newline; the last hard break equals the current glyph count
        // when this glyph starts a paragraph.
        const bool lineStart = !hardBreaks.empty() && hardBreaks.back() == glyphs.size();
        if (!glyphs.empty() && !lineStart) {
            const Glyph& prev = glyphs.back();
            // Kerning pairs exist only within one face, so a change of font, size or style gives
            // 0, as do blanks and missing glyphs.
            if (prev.font == g.font && !prev.missing && !g.missing && !prev.blank && !g.blank) {
                kern = TTF_GetFontKerningSizeGlyphs32(g.font, prev.codepoint, g.codepoint);
            }
        }
        // Pushed together with the glyph so that both arrays share one index.
        kerns.push_back(kern);
        glyphs.push_back(g);
    }
    // Empty text ends with no lines and height 0, whereas a lone newline goes on and gives two
    // empty lines.
    if (glyphs.empty() && hardBreaks.empty()) return;

    const int wrapWidth = settings.wrap && settings.boxWidth > 0 ? settings.boxWidth : 0;
    // Measures the glyphs from begin up to but not including end, so their x must already be set
    // for this line.
    auto emitLine = [&](std::size_t begin, std::size_t end) {
        Line line;
        line.begin = begin;
        line.end = end;
        for (std::size_t i = begin; i < end; ++i) {
            const Glyph& g = glyphs[i];
            line.ascent = std::max(line.ascent, TTF_FontAscent(g.font));
            line.descent = std::max(line.descent, -TTF_FontDescent(g.font));
            line.lineSkip = std::max(line.lineSkip, TTF_FontLineSkip(g.font));
            // Blanks still count for the line's height but not its width, so trailing spaces do
            // not disturb alignment or fitting.
            if (g.blank) continue;
            line.width = std::max(line.width, g.x + g.advance);
            line.inkLeft = std::min(line.inkLeft, g.x + g.minX);
            line.inkRight = std::max(line.inkRight, g.x + g.maxX);
        }
        // Ink reaches at least to the end of the last advance, even if the glyph's drawn part is
        // narrower.
        line.inkRight = std::max(line.inkRight, line.width);
        if (begin == end) {
            // An empty line is as tall as untagged text.
            if (TTF_Font* font = fonts.Get(FontSlot::Primary, baseSize, settings.bold)) {
                line.ascent = TTF_FontAscent(font);
                line.descent = -TTF_FontDescent(font);
                line.lineSkip = TTF_FontLineSkip(font);
            }
        }
        layout._lines.push_back(line);
    };

    // The end of the text closes the last paragraph, so there is always at least one line to read
    // back below.
    hardBreaks.push_back(glyphs.size());
    std::size_t paragraphStart = 0;
    for (std::size_t paragraphEnd : hardBreaks) {
        std::size_t lineStart = paragraphStart;
        std::size_t lastBreak = paragraphStart;
        int pen = 0;
        for (std::size_t i = paragraphStart; i < paragraphEnd; ++i) {
            Glyph& g = glyphs[i];
            // The first glyph of a line has no neighbour to its left, so its kerning is dropped.
            const int kern = i > lineStart ? kerns[i] : 0;
            if (i > lineStart && CanBreakBefore(glyphs, i)) lastBreak = i;
            // With width 100 and advances of 30, "ab cd" overflows at c (90 + 30), so the line
            // ends after the space and c restarts at 0. The first glyph of a line is never moved
            // on, even if wider than the box, which guarantees progress.
            if (wrapWidth > 0 && i > lineStart && !g.blank && pen + kern + g.advance > wrapWidth) {
                // Break at the last opportunity; a word longer than the line is broken where it overflows.
                const std::size_t at = lastBreak > lineStart ? lastBreak : i;
                emitLine(lineStart, at);
                lineStart = lastBreak = at;
                pen = 0;
                // The loop's increment brings i back to the break. It is past the old line start,
                // so at is at least 1 and the subtraction cannot wrap around.
                i = at - 1; // place the glyphs from the break again, on the new line
                continue;
            }
            g.x = pen + kern;
            pen = g.x + g.advance;
        }
        emitLine(lineStart, paragraphEnd);
        paragraphStart = paragraphEnd;
    }

    const float spacing = settings.lineSpacing;
    int top = 0;
    for (Line& line : layout._lines) {
        line.top = top;
        // Spacing scales the distance between tops: a skip of 20 at 1.5 puts the second line at
        // 30.
        top += int(std::lround(line.lineSkip * spacing));
    }
    const Line& last = layout._lines.back();
    // The last line adds its ascent and descent rather than its skip, so spacing leaves no gap
    // under the text.
    layout._height = std::max(0, last.top + last.ascent + last.descent);
}

// Run after Rebuild, as it needs the finished widths and height. A box dimension of 0 or less
// means that side follows the text.
void TextLayout::Align(int boxWidth, int boxHeight, TextAlignH alignH, TextAlignV alignV) {
    int inkLeft = 0;
    for (const Line& line : _lines)
        inkLeft = std::min(inkLeft, line.inkLeft);
    const int shift = boxWidth > 0 ? 0 : -inkLeft;
    const int width = boxWidth > 0 ? boxWidth : InkWidth() - shift;
    for (Line& line : _lines) {
        const int free = width - line.width;
        line.x = shift + (alignH == TextAlignH::Left ? 0 : alignH == TextAlignH::Center ? free / 2 : free);
    }
    const int height = boxHeight > 0 ? boxHeight : _height;
    // Negative when the text is taller than the box: bottom alignment then overflows at the top,
    // and middle alignment on both sides.
    const int free = height - _height;
    _offsetY = alignV == TextAlignV::Top ? 0 : alignV == TextAlignV::Middle ? free / 2 : free;
}

// Compares advance widths, not ink, so a glyph's overhang or trailing blanks do not make the text
// too wide.
bool TextLayout::Fits(const TextSettings& settings) const {
    return (settings.boxWidth <= 0 || Width() <= settings.boxWidth) &&
           (settings.boxHeight <= 0 || _height <= settings.boxHeight);
}

int TextLayout::Width() const {
    int w = 0;
    for (const Line& line : _lines)
        w = std::max(w, line.width);
    return w;
}

// Measures from the leftmost to the rightmost ink over the lines, with the origin included because
// both ends start at 0.
int TextLayout::InkWidth() const {
    int left = 0, right = 0;
    for (const Line& line : _lines) {
        left = std::min(left, line.inkLeft);
        right = std::max(right, line.inkRight);
    }
    return right - left;
}

} // namespace kw
