#pragma once
// A cannon's bullet: it takes the colour of every "Change_Color" trigger volume it flies into. Every
// release fires a volley, so a bullet leaves play LIFETIME seconds after it was fired: an afternoon of play
// must not leave thousands of bodies behind. A cannon keeps its spent bullets for its next volleys (a shot
// then allocates nothing); a bullet no cannon keeps destroys itself.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace game {

class Cannon;

class Bullet : public kw::Component {
  public:
    static constexpr const char* CHANGE_COLOR_TAG = "Change_Color";
    static constexpr float LIFETIME = 8;

    // The cannon that takes it back when its time is up; none: it destroys itself.
    kw::Ref<Cannon> _cannon;

    const char* TypeName() const override { return "Bullet"; }

    void Awake() override;
    void OnTriggerEnter(kw::Collider* other) override;
    void Update() override;

    // Ready to be fired again: the colour it was made with and a whole lifetime ahead.
    void Rearm();

  private:
    float _age = 0;
    kw::Color _madeColor;
};

} // namespace game
