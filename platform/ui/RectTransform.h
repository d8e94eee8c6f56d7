#pragma once
// Where a UI element sits inside its parent's rectangle: anchors, pivot, offset and size, in canvas units.
// The offset (anchored position) is the object's transform local x and y: there is one position, so a
// tween or a script that moves the transform moves the element on screen.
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

    // Reads and writes the transform's local x and y, so `rt->anchoredPosition = {0, -60}` still reads
    // like a field. Not copyable: copy the value out with Vector2(rt->anchoredPosition).
    class AnchoredPosition {
      public:
        explicit AnchoredPosition(RectTransform& owner) : _owner(owner) {}
        AnchoredPosition(const AnchoredPosition&) = delete;
        AnchoredPosition& operator=(const AnchoredPosition& other) { return *this = Vector2(other); }
        AnchoredPosition& operator=(Vector2 value) {
            _owner.SetAnchoredPosition(value);
            return *this;
        }
        operator Vector2() const { return _owner.GetAnchoredPosition(); }
        float x() const { return _owner.GetAnchoredPosition().x; }
        float y() const { return _owner.GetAnchoredPosition().y; }

      private:
        RectTransform& _owner;
    };

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    AnchoredPosition anchoredPosition{*this};
    Vector2 sizeDelta{100, 100};

    Vector2 GetAnchoredPosition() const;
    // Keeps the transform's local z.
    void SetAnchoredPosition(Vector2 p);
    // This element's rectangle given its parent's, before its transform's scale.
    UIRect RectIn(const UIRect& parent) const;
    // This element's rectangle in its canvas, walking up to the canvas root.
    UIRect CanvasRect() const;
    void SetSizeWithCurrentAnchors(Vector2 size) { sizeDelta = size; }

  private:
    // Holds the position while the component is not on an object yet.
    Vector2 _unattached;
};

} // namespace kw
