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

    static std::vector<Char> Parse(const std::u32string& text, Color color, bool bold, bool richText);
};

} // namespace kw
