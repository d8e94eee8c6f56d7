#pragma once
// A part that turns forever about one of its own axes. The angular speed is Rot_Speed squared degrees per
// second (the rotation vector carries Rot_Speed and is scaled by it again); the stage values are tuned so.
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <cstdint>

namespace game {

class RotObj : public kw::Component {
  public:
    enum class Rot_Dir : std::int32_t { X = 0, Y = 1, Z = 2 };

    float Rot_Speed = 360;
    bool isRevers = false;
    Rot_Dir _Dir = Rot_Dir::X;
    kw::Vector3 Rot;
    kw::RoutineHandle _cor;

    const char* TypeName() const override { return "RotObj"; }

    void OnEnable() override;

  private:
    kw::Routine Cor_Rot();
};

} // namespace game
