#pragma once
// A cannon's bullet: it takes the colour of every "Change_Color" trigger volume it flies into.
#include "platform/engine/Component.h"

namespace game {

class Bullet : public kw::Component {
  public:
    static constexpr const char* CHANGE_COLOR_TAG = "Change_Color";

    const char* TypeName() const override { return "Bullet"; }
    bool WantsUpdate() const override { return false; }

    void OnTriggerEnter(kw::Collider* other) override;
};

} // namespace game
