#include "game/core/HudJuice.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UITweens.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

kw::Transform* Named(kw::GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (kw::Transform* c : parent->transform()->Children())
        if (c->gameObject()->Name() == name) return c;
    return nullptr;
}

kw::Canvas* CanvasAbove(kw::Transform* t) {
    for (; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<kw::Canvas>()) return c;
    return nullptr;
}

// Starts a widget of the effects layer: shown, its tweens and its image's tweens ended.
kw::UI::Image* Begin(kw::Transform* t) {
    kw::Tweens::Kill(t);
    auto* image = t->gameObject()->GetComponent<kw::UI::Image>();
    if (image) kw::Tweens::Kill(image);
    t->gameObject()->SetActive(true);
    return image;
}

// Hides the widget when its last tween ends; the tween's target is the widget, so a bare pointer does.
void HideAtEnd(kw::TweenHandle tween, kw::Transform* t) {
    tween.OnComplete([t] { t->gameObject()->SetActive(false); });
}

} // namespace

void HudJuice::Wire(kw::GameObject* effects, kw::UI::Text* moneyText, kw::UI::Text* storeMoneyText,
                    kw::UI::Image* feverFill, kw::UI::Image* orderFill) {
    _effects = effects;
    _money = moneyText;
    _storeMoney = storeMoneyText;
    _feverFill = feverFill;
    _orderFill = orderFill;
    for (int i = 0; i < COIN_COUNT; ++i)
        _coins[size_t(i)] = Named(effects, "Coin_" + std::to_string(i));
    if (kw::Transform* coin = _coins[0].Get())
        if (auto* image = coin->gameObject()->GetComponent<kw::UI::Image>()) _coinSprite = image->sprite;
    _burst = Named(effects, "Burst");
    _flash = Named(effects, "Flash");
    _rays = Named(effects, "Rays");
}

kw::UI::Text* HudJuice::Counter() const {
    if (_storeMoney && _storeMoney->gameObject()->activeInHierarchy()) return _storeMoney.Get();
    return _money.Get();
}

// The next coin of the pool, started and wearing `sprite`.
kw::Transform* HudJuice::NextCoin(const std::string& sprite) {
    kw::Transform* coin = _coins[size_t(_nextCoin)].Get();
    _nextCoin = (_nextCoin + 1) % COIN_COUNT;
    if (!coin) return nullptr;
    if (kw::UI::Image* image = Begin(coin)) image->sprite = sprite;
    return coin;
}

kw::Vector2 HudJuice::CanvasPoint(kw::Vector2 screen) const {
    kw::GameObject* layer = _effects.Get();
    const kw::Canvas* canvas = layer ? CanvasAbove(layer->transform()) : nullptr;
    if (!canvas || canvas->scaleFactor() <= 0) return screen;
    const kw::UIRect area = canvas->ScreenArea();
    return {(screen.x - area.x) / canvas->scaleFactor(), (screen.y - area.y) / canvas->scaleFactor()};
}

bool HudJuice::CounterPoint(kw::Vector2& out) const {
    kw::UIRect r;
    kw::UI::Text* money = Counter();
    if (!money || !kw::UISystem::Instance().ScreenRect(*money, r)) return false;
    // The coin at the counter's left, where the flying coins land.
    out = CanvasPoint({r.x + r.width * 0.2f, r.y + r.height * 0.5f});
    return true;
}

void HudJuice::Punch(float strength) {
    kw::UI::Text* money = Counter();
    kw::Transform* counter = money && money->transform()->parent() ? money->transform()->parent() : nullptr;
    if (!counter) return;
    kw::Tweens::Kill(counter);
    counter->SetLocalScale({1 + strength, 1 + strength, 1});
    kw::Tweens::DOScale(counter, 1.0f, 0.22f).SetEase(kw::Ease::OutBack);
    _lastPunch = kw::Time::time;
}

void HudJuice::Update(double money, float feverShare, float orderShare, bool orderDone, float dt) {
    if (_shownMoney >= 0 && money > _shownMoney && kw::Time::time - _lastPunch >= PUNCH_INTERVAL)
        Punch(0.06f);
    _shownMoney = money;
    // Eased, so a burst of taps grows the bar smoothly and the fever's drain reads as a flow.
    const float k = std::min(1.0f, dt * 12);
    if (kw::UI::Image* f = _feverFill.Get())
        f->SetFillAmount(f->fillAmount + (feverShare - f->fillAmount) * k);
    if (kw::UI::Image* f = _orderFill.Get()) {
        f->SetFillAmount(f->fillAmount + (orderShare - f->fillAmount) * k);
        // A finished order's bar glows: its reward waits to be taken.
        const float glow = orderDone ? 0.75f + 0.25f * std::sin(float(kw::Time::time) * 8) : 1.0f;
        f->color.a = glow;
    }
}

void HudJuice::CoinsFrom(kw::Vector2 screen, int count, bool fromMachine) {
    if (!_effects || !_effects->activeInHierarchy()) return;
    if (fromMachine && kw::Time::time - _lastCoins < COIN_INTERVAL) return;
    kw::Vector2 to;
    if (!CounterPoint(to)) return;
    if (fromMachine) _lastCoins = kw::Time::time;
    const kw::Vector2 from = CanvasPoint(screen);
    for (int n = 0; n < count && n < COIN_COUNT; ++n) {
        kw::Transform* coin = NextCoin(_coinSprite);
        if (!coin) continue;
        // Spread a little where they leave, then all into the counter's coin.
        const float spread = float(n) - float(count - 1) * 0.5f;
        coin->SetLocalPosition({from.x + spread * 36, from.y + std::fabs(spread) * 10, 0});
        coin->SetLocalScale({0.7f, 0.7f, 1});
        const float delay = float(n) * 0.07f;
        kw::Tweens::DOScale(coin, 1.0f, COIN_FLIGHT * 0.5f).SetDelay(delay).SetEase(kw::Ease::OutQuad);
        HideAtEnd(kw::Tweens::DOLocalMove(coin, {to.x, to.y, 0}, COIN_FLIGHT)
                      .SetDelay(delay)
                      .SetEase(kw::Ease::InQuad),
                  coin);
    }
    // The counter answers when the first coin lands (timed on the layer: a punch kills the counter's tweens).
    kw::Tweens::Sequence(_effects->transform()).AppendInterval(COIN_FLIGHT).OnComplete([this] {
        Punch(0.14f);
    });
}

void HudJuice::Bought(kw::GameObject* button) {
    if (!button) return;
    kw::Transform* t = button->transform();
    kw::Tweens::Kill(t);
    t->SetLocalScale({1.16f, 0.84f, 1});
    kw::Tweens::DOScale(t, 1.0f, 0.35f).SetEase(kw::Ease::OutElastic);
    kw::UIRect r;
    if (kw::UISystem::Instance().ScreenRect(*t, r)) Ring(r.Center());
}

void HudJuice::Ring(kw::Vector2 screen) {
    kw::Transform* ring = _burst.Get();
    if (!ring || !_effects || !_effects->activeInHierarchy()) return;
    kw::UI::Image* image = Begin(ring);
    const kw::Vector2 at = CanvasPoint(screen);
    ring->SetLocalPosition({at.x, at.y, 0});
    ring->SetLocalScale({0.4f, 0.4f, 1});
    HideAtEnd(kw::Tweens::DOScale(ring, 1.6f, 0.4f).SetEase(kw::Ease::OutQuad), ring);
    if (image) {
        image->color.a = 0.95f;
        kw::UITweens::DOFade(image, 0, 0.4f).SetEase(kw::Ease::InQuad);
    }
}

void HudJuice::Toss(kw::Vector2 from, kw::Vector2 to, const std::string& sprite) {
    if (!_effects || !_effects->activeInHierarchy()) return;
    kw::Transform* piece = NextCoin(sprite);
    if (!piece) return;
    const kw::Vector2 a = CanvasPoint(from), b = CanvasPoint(to);
    piece->SetLocalPosition({a.x, a.y, 0});
    // Bigger than a coin: a whole bucket handed over, read from across the store.
    piece->SetLocalScale({1.0f, 1.0f, 1});
    // Up out of the box, then down into the customer's hands: the arc's top is above both ends.
    const float peak = std::max(a.y, b.y) + 90;
    kw::Tweens::DOLocalMoveAxis(piece, 0, b.x, TOSS_TIME).SetEase(kw::Ease::Linear);
    kw::Tweens::DOScale(piece, 1.6f, TOSS_TIME * 0.5f).SetEase(kw::Ease::OutQuad);
    kw::Tweens::Sequence(piece)
        .Append(kw::Tweens::DOLocalMoveAxis(piece, 1, peak, TOSS_TIME * 0.4f).SetEase(kw::Ease::OutQuad))
        .Append(kw::Tweens::DOLocalMoveAxis(piece, 1, b.y, TOSS_TIME * 0.6f).SetEase(kw::Ease::InQuad))
        .OnComplete([piece] { piece->gameObject()->SetActive(false); });
}

void HudJuice::StageUnlocked() {
    if (kw::Transform* flash = _flash.Get()) {
        kw::UI::Image* image = Begin(flash);
        if (image) {
            image->color.a = 0.8f;
            HideAtEnd(kw::UITweens::DOFade(image, 0, 0.6f).SetEase(kw::Ease::OutQuad), flash);
        }
    }
    if (kw::Transform* rays = _rays.Get()) {
        kw::UI::Image* image = Begin(rays);
        rays->SetLocalScale({0.3f, 0.3f, 1});
        rays->SetLocalEulerAngles({0, 0, 0});
        kw::Tweens::DOScale(rays, 1.4f, 1.3f).SetEase(kw::Ease::OutQuad);
        kw::Tweens::DOLocalRotate(rays, {0, 0, 60}, 1.6f).SetEase(kw::Ease::Linear);
        if (image) {
            image->color.a = 0.9f;
            HideAtEnd(kw::UITweens::DOFade(image, 0, 0.9f).SetDelay(0.7f).SetEase(kw::Ease::InQuad), rays);
        }
    }
    // A shower of coins from the middle of the machine.
    const kw::Vector2 screen = kw::Canvas::ScreenSize();
    CoinsFrom({screen.x * 0.5f, screen.y * 0.55f}, COIN_COUNT, false);
}

} // namespace game
