#pragma once
// A cannon's bullet: it takes the colour of every "Change_Color" trigger volume it flies into. Every
// release fires a volley, so a bullet removes itself LIFETIME seconds after it was made: an afternoon of
// play must not leave thousands of bodies behind.
#include "platform/engine/Component.h"

namespace game {

class Bullet : public kw::Component {
  public:
    static constexpr const char* CHANGE_COLOR_TAG = "Change_Color";
    static constexpr float LIFETIME = 8;

    const char* TypeName() const override { return "Bullet"; }

    void OnTriggerEnter(kw::Collider* other) override;
    void Update() override;

  private:
    float _age = 0;
};

} // namespace game
