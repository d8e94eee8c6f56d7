#pragma once
// The invisible floor under the machine: pieces that fell out of it go back to their pool, unpaid.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kw {
struct Collision;
}

namespace game {

class GameManager;
class Popcorn;

class Limit_Floor : public kw::Component {
  public:
    kw::Ref<GameManager> _gamemanager;

    const char* TypeName() const override { return "Limit_Floor"; }

    // Hides its own mesh: the floor still collides but is never drawn.
    void Start() override;
    void OnCollisionEnter(const kw::Collision& collision) override;

    // Stops the piece at the world origin and returns it, inactive, to its spawner's waiting pool.
    void Return(Popcorn& piece);

  private:
    bool _reported = false;
};

} // namespace game
