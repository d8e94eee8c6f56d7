#pragma once
// A belt: every physics step a piece spends in its trigger volume, Speed is added to the piece's velocity
// along the belt's forward axis, so a piece keeps speeding up for as long as it stays on it.
#include "platform/engine/Component.h"

namespace game {

class Conveyer : public kw::Component {
  public:
    float Speed = 0;

    const char* TypeName() const override { return "Conveyer"; }

    void OnTriggerStay(kw::Collider* other) override;
};

} // namespace game
