#pragma once
// The press: over and over it opens and closes its two doors, drops to Min_Y, shakes, opens the doors
// and squeezes the pieces in its box (new mesh and material, a sideways kick; their state and value stay),
// then rises to Max_Y. Each press is one sequence on an OutCubic timeline; a new one starts every
// 4 door swings + the moves + a wait + 1.6 s, so consecutive presses overlap.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/tween/Ease.h"
#include "platform/engine/tween/SequenceHandle.h"

#include <array>
#include <string>
#include <vector>

namespace game {

class GameManager;

class Compressor : public kw::Component {
  public:
    static constexpr float SHAKE_STEP_TIME = 0.2f;
    static constexpr int SHAKE_STEPS = 10;
    static constexpr float SHAKE_SCALE = 1.2f;
    static constexpr float PAUSE_BEFORE_SHAKE = 1;
    // Added to the press's own motions to give the time between two press starts.
    static constexpr float PERIOD_EXTRA = 1.6f;
    static constexpr float RESTORE_TIME = 0.1f;

    std::string Change_Mesh;
    kw::Color _ChangeMat = kw::Color::White();
    float Max_Y = 26;
    float Min_Y = 20;
    float Door_Interval = 0.5f;
    float Down_Move_Interval = 0.3f;
    float Up_Move_Interval = 1;
    float Waiting_Interval = 1;
    float Min_Force = 900;
    float Max_Force = 1000;
    kw::Ease _ease = kw::Ease::Linear;
    kw::Vector3 Door_Rot{0, 90, 0};
    kw::Vector3 Rot_Zero{0, 0, 0};
    std::array<kw::Ref<kw::Transform>, 2> Door;
    kw::Vector3 Coll_Size;
    std::vector<kw::Ref<kw::Collider>> _colls;
    kw::Ref<GameManager> _gamemanager;
    kw::RoutineHandle _cor;

    const char* TypeName() const override { return "Compressor"; }

    void Awake() override;
    void OnEnable() override;
    void OnTriggerExit(kw::Collider* other) override;

    // Seconds from one press start to the next (a frame more in play).
    float Period() const;
    // Builds and starts one press sequence.
    kw::SequenceHandle Press();
    // Kicks and reshapes the pieces in the box; only while the press is active in the scene.
    void Squeeze();

  private:
    kw::Routine Cor_Press();
    kw::TweenHandle TurnDoor(int index, kw::Vector3 to) const;
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
