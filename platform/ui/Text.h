#pragma once
// A UI string in any script (the Chinese HUD texts included), laid out once per change.
#include "platform/ui/Graphic.h"

#include <string>

namespace kw::UI {

class Text : public Graphic {
public:
    const char* TypeName() const override { return "Text"; }
    std::string text;
    int fontSize = 40;
    bool bold = false;
    // 0..8: upper left, upper centre, upper right, middle left ... lower right.
    int alignment = 4;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 60;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool wrap = true;

    void SetText(std::string t) { text = std::move(t); }
    Text() { raycastTarget = false; }
};

} // namespace kw::UI
