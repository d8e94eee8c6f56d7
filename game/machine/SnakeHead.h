#pragma once
// The snake's head hops: its body's velocity becomes (0, JumpPower, 0) whenever it touches a "Ground"
// floor, and on the developer's Space key.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kw {
class Rigidbody;
}

namespace game {

class SnakeHead : public kw::Component {
  public:
    static constexpr const char* GROUND_TAG = "Ground";

    float JumpPower = 50;
    kw::Ref<kw::Rigidbody> _rb;

    const char* TypeName() const override { return "SnakeHead"; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const kw::Collision& collision) override;

  private:
    void Hop();
};

} // namespace game
