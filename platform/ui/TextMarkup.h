#pragma once
// Splits rich text into styled characters: <color=#RRGGBB[AA]>, <b> and <size=N>, each closed by its own
// end tag. Anything else that looks like a tag, and end tags with nothing open, stay as text.
#include "platform/engine/Color.h"

#include <string>
#include <vector>

namespace kw {

class TextMarkup {
  public:
    struct Char {
        char32_t codepoint;
        Color color;
        bool bold;
        // Requested pixel size from a <size> tag; 0 means the text's own size.
        int size;
    };

    // Open tags while parsing; kept by a caller that parses often, so that parsing reuses their storage.
    struct Stacks {
        std::vector<Color> colors;
        std::vector<int> sizes;
    };

    static std::vector<Char> Parse(const std::u32string& text, Color color, bool bold, bool richText);
    // The same into out (cleared first), with the caller's stacks.
    static void Parse(const std::u32string& text, Color color, bool bold, bool richText,
                      std::vector<Char>& out, Stacks& stacks);
};

} // namespace kw
