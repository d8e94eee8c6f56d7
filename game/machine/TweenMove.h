#pragma once
// One endless looping motion for its object (move up and down, left and right, pulse, swing, text blink),
// chosen by _state on its first frame; in the ToThrow mode it has no motion of its own and instead carries
// every piece that enters it to its first child, then throws it along its forward axis.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/tween/Ease.h"

#include <cstdint>

namespace kw::UI {
class Text;
}

namespace game {

class TweenMove : public kw::Component {
  public:
    enum class State : std::int32_t {
        Up_down_move = 0,
        Left_Right_move = 1,
        ToThrow = 2,
        Scale = 3,
        Rot = 4,
        None = 5,
        ReStart_Left_Right_Move = 6,
        Text_onoff = 7,
    };
    // Speed of a thrown piece, units per second.
    static constexpr float THROW_SPEED = 10;

    State _state = State::Up_down_move;
    float Move_x = 0;
    float Move_y = 0;
    float Move_time = 0;
    float Add_Sacle = 0.2f;
    float Scale_time = 0.75f;
    kw::Vector3 Rot;
    float Rot_time = 0.3f;
    kw::Ease _ease = kw::Ease::Linear;
    kw::Ref<kw::UI::Text> _text;

    const char* TypeName() const override { return "TweenMove"; }

    void Start() override;
    void OnTriggerEnter(kw::Collider* other) override;

  private:
    void Throw(kw::Transform* piece);
};

} // namespace game
