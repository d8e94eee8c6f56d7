#pragma once
// Where a UI element sits inside its parent's rectangle: anchors, pivot, offset and size, in canvas units.
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace kw {

// A rectangle with a bottom-left origin.
struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform : public Component {
public:
    const char* TypeName() const override { return "RectTransform"; }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};

    // This element's rectangle given its parent's, before its transform's scale.
    UIRect RectIn(const UIRect& parent) const;
    // This element's rectangle in its canvas, walking up to the canvas root.
    UIRect CanvasRect() const;
    void SetSizeWithCurrentAnchors(Vector2 size) { sizeDelta = size; }
};

} // namespace kw
