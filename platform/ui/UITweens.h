#pragma once
// One-line tweens for UI elements, in the style of Tweens: anchored position, size, fill amount, colour
// and alpha. Position tweens target the element's transform (the anchored position is its local x and y),
// so Tweens::Kill(transform) ends them with the transform's own tweens; the others target the component
// they animate. A destroyed element ends its tweens quietly.
#include "platform/engine/tween/Tweens.h"

namespace kw {

class CanvasGroup;
class RectTransform;
namespace UI {
class Graphic;
class Image;
} // namespace UI

class UITweens {
  public:
    static TweenHandle DOAnchorPos(RectTransform* rt, Vector2 to, float duration);
    static TweenHandle DOAnchorPosX(RectTransform* rt, float to, float duration);
    static TweenHandle DOAnchorPosY(RectTransform* rt, float to, float duration);
    static TweenHandle DOSizeDelta(RectTransform* rt, Vector2 to, float duration);
    static TweenHandle DOFillAmount(UI::Image* image, float to, float duration);
    static TweenHandle DOColor(UI::Graphic* graphic, Color to, float duration);
    // The graphic's colour alpha only.
    static TweenHandle DOFade(UI::Graphic* graphic, float to, float duration);
    // The group's alpha, which fades its whole subtree.
    static TweenHandle DOFade(CanvasGroup* group, float to, float duration);
};

} // namespace kw
