#pragma once
// How a string is to be drawn: size, style, colour, the box it goes in and how it sits there.
#include "platform/engine/Color.h"

namespace kw {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextSettings {
    // Pixels per em; <size=N> tags are in the same unit.
    int fontSize = 24;
    bool bold = false;
    Color color = Color::White();
    // 0 on an axis: the bitmap is as large as the text on that axis. Otherwise the bitmap is the box and
    // what does not fit is clipped.
    int boxWidth = 0;
    int boxHeight = 0;
    // Breaks lines at spaces and between CJK characters to stay within boxWidth (when it is set).
    bool wrap = true;
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    // Multiplies the distance between baselines.
    float lineSpacing = 1.0f;
    // Picks the largest size in minSize..maxSize at which the text fits the box; fontSize then only scales
    // <size=N> tags (a tag of fontSize px keeps the fitted size).
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    // Interprets <color=#RRGGBB[AA]>, <b> and <size=N>; off, tags are plain text.
    bool richText = true;

    bool operator==(const TextSettings&) const = default;
};

} // namespace kw
