/*
 * Parse walks the decoded text once and emits one styled character for each codepoint that is not
 * part of a recognised tag. A tag only changes the state that later characters copy: the top of
 * the colour stack, the top of the size stack and a bold depth. The helpers above it return an
 * empty result for a malformed value, and that leaves the tag in the output as ordinary text.
 */
#include "platform/ui/TextMarkup.h"

#include "platform/ui/FontLibrary.h"

#include <optional>
#include <string_view>

namespace kw {

namespace {
// Measured from '<' to '>', so at most 31 characters fit between the brackets.
constexpr std::size_t MAX_TAG_LENGTH = 32;

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// The two allowed lengths leave an even number of digits after '#', so reading v[i + 1] stays in
// range. "#FF8000" gives bytes 255, 128, 0 and keeps the preset alpha of 255.
std::optional<Color> ParseColor(std::u32string_view v) {
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    unsigned bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 1; i < v.size(); i += 2) {
        int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[(i - 1) / 2] = unsigned(hi * 16 + lo);
    }
    return Color::FromRGB8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Four digits at most keep n within 9999, so it cannot overflow. A size outside the font range is
// refused, not clamped.
std::optional<int> ParseSize(std::u32string_view v) {
    if (v.empty() || v.size() > 4) return std::nullopt;
    int n = 0;
    for (char32_t c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + int(c - '0');
    }
    if (n < FontLibrary::MIN_PIXEL_SIZE || n > FontLibrary::MAX_PIXEL_SIZE) return std::nullopt;
    return n;
}

bool StartsWith(std::u32string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (s[i] != char32_t(static_cast<unsigned char>(prefix[i]))) return false;
    }
    return true;
}

bool Equals(std::u32string_view s, std::string_view ascii) {
    return s.size() == ascii.size() && StartsWith(s, ascii);
}
} // namespace

std::vector<TextMarkup::Char> TextMarkup::Parse(const std::u32string& text, Color color, bool bold,
                                                bool richText) {
    std::vector<Char> out;
    Stacks stacks;
    Parse(text, color, bold, richText, out, stacks);
    return out;
}

void TextMarkup::Parse(const std::u32string& text, Color color, bool bold, bool richText,
                       std::vector<Char>& out, Stacks& stacks) {
    out.clear();
    out.reserve(text.size());
    // One stack per tag kind: a stray end tag of one kind never closes another.
    std::vector<Color>& colors = stacks.colors;
    std::vector<int>& sizes = stacks.sizes;
    // The bottom entries are the untagged style. End tags pop only above them, so back() is valid
    // throughout.
    colors.assign(1, color);
    sizes.assign(1, 0);
    int boldDepth = bold ? 1 : 0;
    // When the whole text is bold the depth starts at 1, and a lone </b> cannot switch that off.
    const int baseBoldDepth = boldDepth;

    const std::u32string_view all(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (richText && c == '<') {
            std::size_t close = all.find(U'>', i + 1);
            if (close != std::u32string_view::npos && close - i <= MAX_TAG_LENGTH) {
                std::u32string_view tag = all.substr(i + 1, close - i - 1);
                bool consumed = true;
                if (Equals(tag, "b")) {
                    ++boldDepth;
                } else if (Equals(tag, "/b") && boldDepth > baseBoldDepth) {
                    --boldDepth;
                } else if (StartsWith(tag, "color=") && ParseColor(tag.substr(6))) {
                    colors.push_back(*ParseColor(tag.substr(6)));
                } else if (Equals(tag, "/color") && colors.size() > 1) {
                    colors.pop_back();
                } else if (StartsWith(tag, "size=") && ParseSize(tag.substr(5))) {
                    sizes.push_back(*ParseSize(tag.substr(5)));
                } else if (Equals(tag, "/size") && sizes.size() > 1) {
                    sizes.pop_back();
                } else {
                    // Only the '<' is emitted and scanning resumes right after it, so in "<<b>"
                    // the first '<' is text and the <b> still works.
                    consumed = false;
                }
                if (consumed) {
                    // The loop's own increment then steps past the '>'.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(Char{c, colors.back(), boldDepth > 0, sizes.back()});
    }
}

} // namespace kw
