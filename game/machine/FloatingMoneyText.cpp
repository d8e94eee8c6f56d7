/*
 * Lends out a pooled text for one display: Show moves it from the waiting to the using pool, fills
 * it and starts its rise, and Return brings it back when the tween completes. The pools belong to
 * the GameManager, and a text's parent decides whether it counts as free.
 */
#include "game/machine/FloatingMoneyText.h"

#include "game/core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace game {

FloatingMoneyText::Result FloatingMoneyText::Show(GameManager& gm, kw::Vector3 at, kw::Vector3 rise,
                                                  double amount) {
    kw::Transform* waiting = gm.Floating_Waiting_Pool.Get();
    kw::Transform* using_ = gm.Floating_Using_Pool.Get();
    if (!waiting || !using_) return Result::NoPools;
    if (waiting->childCount() == 0) return Result::PoolEmpty; // the controller could not make more
    at = KeepOnScreen(at);
    kw::Transform* text = waiting->GetChild(0);
    text->SetParent(using_);
    text->SetPosition(at);
    text->SetLocalScale({SCALE, SCALE, SCALE});
    text->gameObject()->SetActive(true);

    // Child 1 is the second child, so a text with fewer than two children counts as having no
    // label; it still rises and returns.
    kw::UI::Text* label = text->childCount() > 1 ? text->GetChild(1)->GetComponent<kw::UI::Text>() : nullptr;
    if (label) label->SetText(GameManager::ToCurrencyString(amount, 0));

    kw::Tweens::Sequence(text).Append(kw::Tweens::DOMove(text, at + rise, RISE_TIME)).OnComplete([text] {
        Return(text);
    });
    return label ? Result::Shown : Result::NoLabel;
}

kw::Vector3 FloatingMoneyText::KeepOnScreen(kw::Vector3 at) {
    kw::Camera* cam = kw::Camera::main();
    if (!cam) return at;
    kw::Vector3 s = cam->WorldToScreenPoint(at);
    const float w = float(kw::Camera::ScreenWidth()), margin = w * EDGE_MARGIN;
    // On a screen 1000 wide the margin is 140: x = 50 moves to 140, while x = 500 stays. A point
    // not in front of the camera is returned unchanged, as its screen position would mean nothing.
    if (w <= 0 || s.z <= 0 || (s.x >= margin && s.x <= w - margin)) return at;
    s.x = std::clamp(s.x, margin, w - margin);
    return cam->ScreenToWorldPoint(s);
}

void FloatingMoneyText::Return(kw::Transform* text) {
    if (GameManager* gm = GameManager::instance.Get())
        if (kw::Transform* home = gm->Floating_Waiting_Pool.Get()) text->SetParent(home);
    text->gameObject()->SetActive(false);
}

} // namespace game
