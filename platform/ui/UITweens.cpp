/*
 * Builds each UI tween from three parts: a getter that reads the current value, a setter that
 * writes each step, and a target that bounds its life. The lambdas hold raw pointers, so a tween
 * made here has to be tied to its element's life token, through Owned or OnTransformOf, before its
 * handle is returned. The two helpers differ only in the key under which a kill finds the tween.
 */
#include "platform/ui/UITweens.h"

#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace kw {

namespace {
TweenHandle Owned(TweenHandle h, const Object* target) {
    return target ? h.SetTarget(target->LifeToken(), target) : h;
}

// Lives as long as the rect transform, found by Kill on its transform.
TweenHandle OnTransformOf(TweenHandle h, RectTransform* rt) {
    return h.SetTarget(rt->LifeToken(), rt->transform());
}

// Reads the position afresh at each step and replaces one coordinate, so an X and a Y tween can
// run together on one element. From (10, 20), an X step to 12 writes (12, 20), and a Y value
// written in between is kept.
TweenHandle AnchorAxis(RectTransform* rt, int axis, float to, float d) {
    return OnTransformOf(Tweens::Manager().To(
                             [rt, axis] {
                                 Vector2 p = rt->GetAnchoredPosition();
                                 return axis == 0 ? p.x : p.y;
                             },
                             [rt, axis](float v) {
                                 Vector2 p = rt->GetAnchoredPosition();
                                 (axis == 0 ? p.x : p.y) = v;
                                 rt->SetAnchoredPosition(p);
                             },
                             to, d),
                         rt);
}
} // namespace

TweenHandle UITweens::DOAnchorPos(RectTransform* rt, Vector2 to, float d) {
    return OnTransformOf(Tweens::Manager().To([rt] { return rt->GetAnchoredPosition(); },
                                              [rt](Vector2 v) { rt->SetAnchoredPosition(v); }, to, d),
                         rt);
}

TweenHandle UITweens::DOAnchorPosX(RectTransform* rt, float to, float d) {
    return AnchorAxis(rt, 0, to, d);
}
TweenHandle UITweens::DOAnchorPosY(RectTransform* rt, float to, float d) {
    return AnchorAxis(rt, 1, to, d);
}

TweenHandle UITweens::DOSizeDelta(RectTransform* rt, Vector2 to, float d) {
    return Owned(
        Tweens::Manager().To([rt] { return rt->sizeDelta; }, [rt](Vector2 v) { rt->sizeDelta = v; }, to, d),
        rt);
}

TweenHandle UITweens::DOFillAmount(UI::Image* image, float to, float d) {
    return Owned(Tweens::Manager().To([image] { return image->fillAmount; },
                                      [image](float v) { image->SetFillAmount(v); }, to, d),
                 image);
}

TweenHandle UITweens::DOColor(UI::Graphic* graphic, Color to, float d) {
    return Owned(Tweens::Manager().To([graphic] { return graphic->color; },
                                      [graphic](Color c) { graphic->color = c; }, to, d),
                 graphic);
}

// Writes alpha alone, so red, green and blue set meanwhile by other code survive. DOColor writes
// all four channels each step, so running both on one graphic makes them overwrite each other's
// alpha.
TweenHandle UITweens::DOFade(UI::Graphic* graphic, float to, float d) {
    return Owned(Tweens::Manager().To([graphic] { return graphic->color.a; },
                                      [graphic](float a) { graphic->color.a = a; }, to, d),
                 graphic);
}

TweenHandle UITweens::DOFade(CanvasGroup* group, float to, float d) {
    return Owned(
        Tweens::Manager().To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, d),
        group);
}

} // namespace kw
