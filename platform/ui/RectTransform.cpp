/*
 * Computes UI rectangles from anchors, pivot, size and the transform's local position. CanvasRect
 * climbs through the parents to a canvas and applies RectIn on the way back down; nothing is
 * cached, so each call sees the current values.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"

namespace kw {

Vector2 RectTransform::GetAnchoredPosition() const {
    Transform* t = transform();
    if (!t) return _unattached;
    Vector3 local = t->localPosition();
    return {local.x, local.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Transform* t = transform();
    if (!t) {
        _unattached = p;
        return;
    }
    t->SetLocalPosition({p.x, p.y, t->localPosition().z});
}

UIRect RectTransform::RectIn(const UIRect& p) const {
    float minX = p.x + anchorMin.x * p.width, maxX = p.x + anchorMax.x * p.width;
    float minY = p.y + anchorMin.y * p.height, maxY = p.y + anchorMax.y * p.height;
    // With both anchors at 0.5 in a parent 200 wide, sizeDelta 100 gives width 100 at x = 50. With
    // anchors 0 and 1, sizeDelta -20 gives width 180 at x = 10.
    float w = (maxX - minX) + sizeDelta.x;
    float h = (maxY - minY) + sizeDelta.y;
    // The pivot sits at the anchors' pivot point plus the anchored offset.
    Vector2 offset = GetAnchoredPosition();
    float px = minX + (maxX - minX) * pivot.x + offset.x;
    float py = minY + (maxY - minY) * pivot.y + offset.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

UIRect RectTransform::CanvasRect() const {
    if (auto* canvas = GetComponent<Canvas>()) return canvas->RootRect();
    Transform* parent = transform()->parent();
    UIRect parentRect{0, 0, 0, 0};
    // A parent with neither a RectTransform nor a Canvas ends the climb and leaves a zero
    // rectangle at the origin.
    if (parent) {
        if (auto* prt = parent->gameObject()->GetComponent<RectTransform>())
            parentRect = prt->CanvasRect();
        else if (auto* pc = parent->gameObject()->GetComponent<Canvas>())
            parentRect = pc->RootRect();
    }
    return RectIn(parentRect);
}

} // namespace kw
