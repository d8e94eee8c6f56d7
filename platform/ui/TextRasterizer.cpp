/*
 * Turns a UTF-8 string into RGBA pixels, together with its line count, fitted size, clipping flag
 * and a text account of bad input. Render cleans the settings, decodes and parses the string, lays
 * it out, aligns it, then hands the layout to Draw for the pixels and to Report for the log.
 * Decoder output, styled characters and two layouts live in members and are overwritten by each
 * call, so one rasterizer can't serve two renders at once. The set of reported codepoints and the
 * count of invalid-input reports persist between calls and keep repeated redraws from flooding the
 * log.
 */
#include "platform/ui/TextRasterizer.h"

#include "platform/engine/Log.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextDecoder.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMarkup.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kw {

namespace {
constexpr const char* LOG_TAG = "TextRasterizer";
// Limits the log only; the bitmap's own count and diagnostics are still filled in after this many
// reports.
constexpr int MAX_INVALID_REPORTS = 16;
constexpr std::size_t MAX_LISTED_MISSING = 8;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Clamps first because an out-of-range colour would wrap in the byte; 0.5 gives 127.5, which
// rounds to 128.
std::uint8_t ToByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Straight-alpha "over" of a colour with coverage into one pixel.
void Blend(std::uint8_t* px, const Color& c, float coverage) {
    const float sa = coverage * std::clamp(c.a, 0.0f, 1.0f);
    // Also guards the division by oa below, which is above zero whenever sa is.
    if (sa <= 0.0f) return;
    const float da = px[3] / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    // What stays of the old pixel. Half-covered opaque white on opaque black has sa 0.5, keep 0.5
    // and oa 1, so each channel becomes 128. On a transparent pixel keep is 0 and the result is
    // exactly the source colour.
    const float keep = da * (1.0f - sa);
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i)
        px[i] = ToByte((src[i] * sa + px[i] / 255.0f * keep) / oa);
    px[3] = ToByte(oa);
}

// Works on a copy, so the caller's settings stay as given. A negative box side becomes 0, which
// Render reads as no box on that axis.
TextSettings Sanitized(TextSettings s) {
    auto clampSize = [](int v) {
        return std::clamp(v, FontLibrary::MIN_PIXEL_SIZE, FontLibrary::MAX_PIXEL_SIZE);
    };
    s.fontSize = clampSize(s.fontSize);
    s.minSize = clampSize(s.minSize);
    s.maxSize = clampSize(s.maxSize);
    if (s.minSize > s.maxSize) std::swap(s.minSize, s.maxSize);
    s.boxWidth = std::clamp(s.boxWidth, 0, TextRasterizer::MAX_BITMAP_SIDE);
    s.boxHeight = std::clamp(s.boxHeight, 0, TextRasterizer::MAX_BITMAP_SIDE);
    // NaN would pass both the comparison and the min below, so finiteness is tested explicitly.
    if (!std::isfinite(s.lineSpacing) || s.lineSpacing < 0.0f) s.lineSpacing = 1.0f;
    s.lineSpacing = std::min(s.lineSpacing, 10.0f);
    return s;
}

// Pads to at least four digits: 0x41 gives U+0041, 0x1F600 gives U+1F600.
std::string Hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}
} // namespace

TextBitmap TextRasterizer::Render(std::string_view utf8, const TextSettings& requested) {
    TextBitmap bitmap;
    Render(utf8, requested, bitmap);
    return bitmap;
}

void TextRasterizer::Render(std::string_view utf8, const TextSettings& requested, TextBitmap& bitmap) {
    ++_renderCount;
    const TextSettings settings = Sanitized(requested);
    TextDecoder::Result& decoded = _decoded;
    TextDecoder::DecodeUtf8(utf8, decoded);
    TextMarkup::Parse(decoded.text, settings.color, settings.bold, settings.richText, _chars, _stacks);
    const auto& chars = _chars;

    // With no box on either axis there is nothing to fit into, so best fit is ignored and fontSize
    // is used.
    const bool fitting = settings.bestFit && (settings.boxWidth > 0 || settings.boxHeight > 0);
    TextLayout& layout = _layout;
    if (!fitting) {
        layout.Rebuild(_fonts, chars, settings.fontSize, settings);
    } else {
        // Largest size that fits; text grows monotonically with size, so bisect.
        int lo = settings.minSize, hi = settings.maxSize;
        bool found = false;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            _trial.Rebuild(_fonts, chars, mid, settings);
            if (_trial.Fits(settings)) {
                // Every later trial that fits is larger than this one, so the last swap leaves the
                // best size in layout. With sizes 10 to 60 and 40 the largest that fits, the
                // trials are 35, 48, 41, 38, 39, 40.
                std::swap(layout, _trial); // swaps storage, so both keep theirs for the next text
                found = true;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // Until a trial fits, layout still holds the previous text, so it must be rebuilt even
        // though the smallest size overflows too.
        if (!found) layout.Rebuild(_fonts, chars, settings.minSize, settings);
    }

    bitmap.fontSize = layout.BaseSize();
    bitmap.lineCount = int(layout.Lines().size());
    bitmap.missingGlyphs = layout.MissingCount();
    bitmap.invalidBytes = decoded.invalidBytes;
    bitmap.diagnostics.clear();
    const int contentWidth = layout.InkWidth(), contentHeight = layout.Height();
    bitmap.width = std::min(settings.boxWidth > 0 ? settings.boxWidth : contentWidth, MAX_BITMAP_SIDE);
    bitmap.height = std::min(settings.boxHeight > 0 ? settings.boxHeight : contentHeight, MAX_BITMAP_SIDE);
    // An axis without a box gives Fits no limit to test, so the cap on the bitmap's sides is
    // checked separately.
    bitmap.clipped =
        !layout.Fits(settings) || contentWidth > MAX_BITMAP_SIDE || contentHeight > MAX_BITMAP_SIDE;
    // Sets the line offsets and the block offset that Draw reads, so it has to come before it.
    layout.Align(settings.boxWidth, settings.boxHeight, settings.alignH, settings.alignV);

    if (_drawsPixels) {
        bitmap.pixels.resize(std::size_t(bitmap.width) * bitmap.height * 4);
        const std::uint8_t base[4] = {ToByte(settings.color.r), ToByte(settings.color.g),
                                      ToByte(settings.color.b), 0};
        // A reused bitmap still holds the last text's pixels after resize; without this fill they
        // would show through the new one.
        for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4)
            std::copy(base, base + 4, &bitmap.pixels[i]);
        Draw(layout, bitmap);
    } else {
        bitmap.pixels.clear();
    }

    if (decoded.invalidBytes > 0) {
        const auto at = decoded.firstInvalid;
        char byte[8];
        // The unsigned char cast prevents sign extension, which would print a byte such as 0xFF as
        // 0xFFFFFFFF.
        std::snprintf(byte, sizeof byte, "0x%02X", unsigned(static_cast<unsigned char>(utf8[at])));
        bitmap.diagnostics = "invalid UTF-8: " + std::to_string(decoded.invalidBytes) +
                             " byte(s) replaced with U+FFFD, first at byte " + std::to_string(at) + " (" +
                             byte + ")";
    }
    if (!layout.MissingCodepoints().empty()) {
        if (!bitmap.diagnostics.empty()) bitmap.diagnostics += "; ";
        bitmap.diagnostics += "no font has";
        const auto& missing = layout.MissingCodepoints();
        for (std::size_t i = 0; i < missing.size() && i < MAX_LISTED_MISSING; ++i) {
            bitmap.diagnostics += ' ';
            bitmap.diagnostics += Hex(missing[i]);
        }
        if (missing.size() > MAX_LISTED_MISSING) bitmap.diagnostics += " ...";
    }
    Report(bitmap, layout, utf8);
}

void TextRasterizer::Draw(const TextLayout& layout, TextBitmap& bitmap) const {
    const auto& glyphs = layout.Glyphs();
    // Does no bounds check; the loops below clip x and y before calling it.
    auto pixel = [&](int x, int y) { return &bitmap.pixels[(std::size_t(y) * bitmap.width + x) * 4]; };
    const SDL_Color white{255, 255, 255, 255};

    for (const auto& line : layout.Lines()) {
        const int baseline = layout.OffsetY() + line.top + line.ascent;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const auto& g = glyphs[i];
            if (g.blank) continue;
            const int penX = line.x + g.x;
            // Takes the larger of advance and maxX because ink can reach past the advance and
            // still touch the left edge.
            if (penX >= bitmap.width || penX + std::max(g.advance, g.maxX) < 0) continue;

            if (g.missing) {
                // At size 40 the inset is 3 and the stroke 2; with an advance of 24 the box spans
                // penX + 3 to penX + 20.
                const int inset = int(std::lround(g.size * 0.08));
                const int thick = std::max(1, g.size / 16);
                const int x0 = penX + inset, x1 = penX + g.advance - inset - 1;
                const int y0 = baseline - g.maxY, y1 = baseline - 1;
                for (int y = std::max(y0, 0); y <= std::min(y1, bitmap.height - 1); ++y) {
                    for (int x = std::max(x0, 0); x <= std::min(x1, bitmap.width - 1); ++x) {
                        // Compares with the unclipped corners, so a box cut off by the bitmap's
                        // side gets no false stroke along the cut.
                        const bool edge =
                            x < x0 + thick || x > x1 - thick || y < y0 + thick || y > y1 - thick;
                        if (edge) Blend(pixel(x, y), g.color, 1.0f);
                    }
                }
                continue;
            }

            SurfacePtr surface(TTF_RenderGlyph32_Blended(g.font, g.codepoint, white));
            if (!surface) continue; // zero-width marks render nothing
            // The loop below reads 32-bit pixels and takes alpha from the top byte, which holds
            // only for this format.
            if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
                if (!surface) continue;
            }
            // SDL_ttf puts the pen at x = max(0, -minX) and the baseline at y = ascent, pushed down by any
            // ink above the ascent; undo that to put the glyph on our pen and baseline.
            const int ascent = TTF_FontAscent(g.font);
            const int originX = std::max(0, -g.minX);
            const int originY = std::max(0, g.maxY - ascent) + ascent;
            // For penX 10 and minX -3 the surface starts at 7, putting its pen column 3 back on
            // 10. With maxY 35 and ascent 32 it starts 35 rows above the baseline.
            const int left = penX - originX, top = baseline - originY;

            if (SDL_MUSTLOCK(surface.get())) SDL_LockSurface(surface.get());
            const auto* src = static_cast<const std::uint8_t*>(surface->pixels);
            for (int sy = 0; sy < surface->h; ++sy) {
                const int y = top + sy;
                if (y < 0 || y >= bitmap.height) continue;
                // The pitch is in bytes and may include padding, so the row offset is added before
                // the cast.
                const auto* row =
                    reinterpret_cast<const std::uint32_t*>(src + std::size_t(sy) * surface->pitch);
                for (int sx = 0; sx < surface->w; ++sx) {
                    const int x = left + sx;
                    if (x < 0 || x >= bitmap.width) continue;
                    const std::uint32_t a = row[sx] >> 24;
                    // Only the surface's alpha is used, as coverage; the colour comes from the
                    // glyph, and overlapping ink of neighbours blends.
                    if (a) Blend(pixel(x, y), g.color, a / 255.0f);
                }
            }
            if (SDL_MUSTLOCK(surface.get())) SDL_UnlockSurface(surface.get());
        }
    }
}

void TextRasterizer::Report(const TextBitmap& bitmap, const TextLayout& layout, std::string_view utf8) {
    bool newMissing = false;
    // Walks the whole list without stopping at the first new codepoint, so that all of them are
    // recorded and later texts stay quiet about them.
    for (char32_t cp : layout.MissingCodepoints())
        newMissing |= _reportedMissing.insert(cp).second;
    const bool invalid = bitmap.invalidBytes > 0 && _invalidReports < MAX_INVALID_REPORTS;
    if (!newMissing && !invalid) return;
    // The text with its bad bytes replaced is the context: raw bytes would corrupt the log.
    const std::string context = TextDecoder::EncodeUtf8(TextDecoder::DecodeUtf8(utf8.substr(0, 80)).text);
    Log::Warning(LOG_TAG, bitmap.diagnostics, context);
    // A warning raised by a new missing glyph also counts here if the text has invalid bytes. The
    // equality test makes the closing notice appear once, even if the count goes on rising.
    if (bitmap.invalidBytes > 0 && ++_invalidReports == MAX_INVALID_REPORTS) {
        Log::Warning(LOG_TAG, "further invalid UTF-8 reports suppressed");
    }
}

} // namespace kw
