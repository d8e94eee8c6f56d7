/*
 * Takes a text from the controller's waiting pool, writes the amount on it, finds it a free place
 * on screen and starts its pop, fade and rise. Show drives the work, and fits the width before
 * calling Place, because Place measures the text's canvas to book room in the controller's
 * FloatingLayout. The text leaves the waiting pool after Place has succeeded, so a refused one
 * stays there for the next call. The end of the rise, or Cut before it, leads to Return, which
 * puts the text back.
 */
#include "game/machine/FloatingMoneyText.h"

#include "game/core/GameManager.h"
#include "game/core/HudKeepOut.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"

#include <algorithm>

namespace game {

namespace {

// The far edges are compared, then turned back into a size: {10, 20, 30, 10} and {10, 50, 30, 10}
// give {10, 20, 30, 40}.
kw::UIRect Union(const kw::UIRect& a, const kw::UIRect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

// Measures with the text itself and leaves it moved and at its peak scale, so the caller must set
// position and scale again. `at` changes only when a shift was needed and found.
bool FloatingMoneyText::Place(GameManager& gm, kw::Transform& text, kw::Vector3& at, kw::Vector3 rise) {
    // Without a camera or a canvas of its own there is no screen box to fit: the point stays.
    kw::Camera* cam = HudKeepOut::ScreenCamera();
    if (!cam || !text.gameObject()->GetComponent<kw::Canvas>()) return true;
    const kw::Vector3 s = cam->WorldToScreenPoint(at);
    // A point level with the camera or behind it has no usable place on screen.
    if (s.z <= 0) return false;
    // The footprint: the text at the peak of its pop, from where it starts to where its rise ends.
    text.SetLocalScale(kw::Vector3{1, 1, 1} * (SCALE * POP_PEAK));
    kw::UIRect start, end;
    text.SetPosition(at);
    if (!HudKeepOut::CanvasScreenRect(*text.gameObject(), *cam, start)) return false;
    text.SetPosition(at + rise);
    if (!HudKeepOut::CanvasScreenRect(*text.gameObject(), *cam, end)) return false;
    kw::UIRect footprint = Union(start, end);
    footprint = {footprint.x - ROOM_MARGIN, footprint.y - ROOM_MARGIN, footprint.width + 2 * ROOM_MARGIN,
                 footprint.height + 2 * ROOM_MARGIN};
    kw::Vector2 shift;
    const double now = kw::Time::time;
    if (!gm.FloatingLayout.FindRoom(footprint, now, shift)) return false;
    // Books the shifted box, not the wished one, until the rise ends, so that later texts keep
    // clear of it.
    gm.FloatingLayout.AddText(
        {footprint.x + shift.x, footprint.y + shift.y, footprint.width, footprint.height}, now + RISE_TIME);
    if (shift.x == 0 && shift.y == 0) return true;
    // Screen points back to the camera's pixels, at the same distance from the camera.
    const float k =
        kw::Canvas::ScreenSize().x > 0 ? float(kw::Camera::ScreenWidth()) / kw::Canvas::ScreenSize().x : 1.0f;
    // With a camera 1080 pixels wide over a screen of 540 points, k is 2 and a shift of 10 points
    // moves the text 20 pixels.
    at = cam->ScreenToWorldPoint({s.x + shift.x * k, s.y + shift.y * k, s.z});
    return true;
}

void FloatingMoneyText::FitWidth(kw::Transform& text, std::size_t characters) {
    auto* canvas = text.gameObject()->GetComponent<kw::Canvas>();
    if (!canvas) return;
    // Four characters give 90 + 44 * 4 = 266; five would give 310 and are held at 300.
    const float width = std::min(FULL_WIDTH, COIN_PART + DIGIT_WIDTH * float(characters));
    if (canvas->worldSize.x != width) canvas->worldSize.x = width;
}

FloatingMoneyText::Result FloatingMoneyText::Show(GameManager& gm, kw::Vector3 at, kw::Vector3 rise,
                                                  double amount) {
    kw::Transform* waiting = gm.Floating_Waiting_Pool.Get();
    kw::Transform* using_ = gm.Floating_Using_Pool.Get();
    if (!waiting || !using_) return Result::NoPools;
    if (waiting->childCount() == 0) return Result::PoolEmpty; // the controller could not make more
    if (!gm.FloatingLayout.HudShown()) return Result::NoRoom;
    kw::Transform* text = waiting->GetChild(0);
    kw::UI::Text* label = text->childCount() > 1 ? text->GetChild(1)->GetComponent<kw::UI::Text>() : nullptr;
    if (label) {
        label->SetText(GameManager::ToCurrencyString(amount, 0));
        FitWidth(*text, label->text.size());
    }
    if (!Place(gm, *text, at, rise)) return Result::NoRoom;
    text->SetParent(using_);
    text->SetPosition(at);
    text->gameObject()->SetActive(true);

    // It pops up, rises and fades; the last part of the rise is already see-through.
    text->SetLocalScale(kw::Vector3{1, 1, 1} * (SCALE * POP_FROM));
    kw::Tweens::DOScale(text, kw::Vector3{1, 1, 1} * SCALE, POP_TIME).SetEase(kw::Ease::OutBack);
    for (kw::Transform* part : text->Children()) {
        auto* g = part->gameObject()->GetComponent<kw::UI::Graphic>();
        if (!g) continue;
        // A pooled text comes back faded out, so an earlier fade is stopped and the alpha restored
        // before the new fade starts.
        kw::Tweens::Kill(g);
        g->color.a = 1;
        // The fade lasts 0.75 - 0.35 = 0.4 s after its delay, so it ends together with the rise.
        kw::UITweens::DOFade(g, 0, RISE_TIME - FADE_DELAY).SetDelay(FADE_DELAY).SetEase(kw::Ease::InQuad);
    }
    kw::Tweens::Sequence(text)
        .Append(kw::Tweens::DOMove(text, at + rise, RISE_TIME).SetEase(kw::Ease::OutQuad))
        .OnComplete([text] { Return(text); });
    // Now and then a coin flies from here to the counter.
    if (kw::Camera* cam = HudKeepOut::ScreenCamera()) {
        const kw::Vector3 s = cam->WorldToScreenPoint(at);
        // The inverse of the factor in Place: camera pixels to screen points, which the coin's
        // start is given in.
        const float k =
            kw::Camera::ScreenWidth() > 0 ? kw::Canvas::ScreenSize().x / float(kw::Camera::ScreenWidth()) : 1;
        if (s.z > 0) gm.Juice.CoinsFrom({s.x * k, s.y * k}, 1, true);
    }
    return label ? Result::Shown : Result::NoLabel;
}

void FloatingMoneyText::Return(kw::Transform* text) {
    if (GameManager* gm = GameManager::instance.Get())
        if (kw::Transform* home = gm->Floating_Waiting_Pool.Get()) text->SetParent(home);
    text->gameObject()->SetActive(false);
}

// The fades have the graphics as their targets, not the text, so they are killed one by one; left
// running, they would go on changing a text that is already back in the pool.
void FloatingMoneyText::Cut(kw::Transform* text) {
    kw::Tweens::Kill(text);
    for (kw::Transform* part : text->Children())
        if (auto* g = part->gameObject()->GetComponent<kw::UI::Graphic>()) kw::Tweens::Kill(g);
    Return(text);
}

} // namespace game
