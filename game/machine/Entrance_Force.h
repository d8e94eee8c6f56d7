#pragma once
// Scatters entering pieces: one random horizontal push (never vertical) of Min_Force to Max_Force.
#include "platform/engine/Component.h"

namespace game {

class Entrance_Force : public kw::Component {
  public:
    float Min_Force = 5;
    float Max_Force = 10;

    const char* TypeName() const override { return "Entrance_Force"; }

    void OnTriggerEnter(kw::Collider* other) override;
};

} // namespace game
