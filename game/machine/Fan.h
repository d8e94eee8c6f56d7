#pragma once
// An invisible blower: a force of Speed along its forward axis on every piece inside its trigger volume,
// each physics step.
#include "platform/engine/Component.h"

namespace game {

class Fan : public kw::Component {
  public:
    float Speed = 5;

    const char* TypeName() const override { return "Fan"; }

    void Start() override;
    void OnTriggerStay(kw::Collider* other) override;
};

} // namespace game
