#pragma once
// The HUD's rewards made visible, on an effects layer over the machine view: the money counter's punch
// when money rises, a few pooled coins flying from where money was made to the counter, a burst and a
// squash on a bought button, a flash of rays when a stage unlocks (over the new machine, which is there at
// once), the fever gauge's bar and the order's progress filling up. Nothing here changes a text: the
// counter and the labels show what the game writes into them. In the store view the same layer shows the
// pieces a held buzzer hands over and the sale's coins, flying to the store's counter.
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

#include <array>
#include <string>

namespace kw {
class GameObject;
class Transform;
namespace UI {
class Image;
class Text;
} // namespace UI
} // namespace kw

namespace game {

class HudJuice {
  public:
    static constexpr int COIN_COUNT = 8;
    static constexpr float TOSS_TIME = 0.45f;
    // A goal's coins leave at most this often, however many pieces pay.
    static constexpr float COIN_INTERVAL = 0.4f;
    static constexpr float COIN_FLIGHT = 0.55f;
    static constexpr float PUNCH_INTERVAL = 0.25f;

    // Finds its widgets on the effects layer by name ("Coin_0" to "Coin_7", "Burst", "Flash", "Rays"); a
    // counter is a money text's parent, the store's (when given) while it is on screen. Missing ones only
    // mean that effect is not shown.
    void Wire(kw::GameObject* effects, kw::UI::Text* moneyText, kw::UI::Text* storeMoneyText,
              kw::UI::Image* feverFill, kw::UI::Image* orderFill);
    // Once a frame: a punch when money rose, the gauges eased towards their shares (0 to 1).
    void Update(double money, float feverShare, float orderShare, bool orderDone, float dt);
    // Up to `count` coins fly from a screen point (points, from the bottom left) to the counter; from the
    // machine (`fromMachine`) at most one flight every COIN_INTERVAL.
    void CoinsFrom(kw::Vector2 screen, int count, bool fromMachine);
    // A bought upgrade: the button squashes and springs back, a ring bursts from it.
    void Bought(kw::GameObject* button);
    // A ring bursts at a screen point (a received reward, a sale's payout).
    void Ring(kw::Vector2 screen);
    // A piece showing `sprite` hops on an arc from one screen point to another (a coin of the pool, taken
    // in turn, wearing that picture for the hop).
    void Toss(kw::Vector2 from, kw::Vector2 to, const std::string& sprite);
    // A stage unlocked: a flash and a turn of rays over the new machine.
    void StageUnlocked();

  private:
    kw::UI::Text* Counter() const;
    kw::Transform* NextCoin(const std::string& sprite);
    kw::Vector2 CanvasPoint(kw::Vector2 screen) const;
    bool CounterPoint(kw::Vector2& out) const;
    void Punch(float strength);

    kw::Ref<kw::GameObject> _effects;
    kw::Ref<kw::UI::Text> _money, _storeMoney;
    std::string _coinSprite;
    kw::Ref<kw::UI::Image> _feverFill, _orderFill;
    std::array<kw::Ref<kw::Transform>, COIN_COUNT> _coins;
    kw::Ref<kw::Transform> _burst, _flash, _rays;
    int _nextCoin = 0;
    double _shownMoney = -1;
    double _lastPunch = -1e9, _lastCoins = -1e9;
};

} // namespace game
