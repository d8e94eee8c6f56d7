#pragma once
// A sling: a press places a waiting (kinematic) ball at the pressed point, holding aims opposite to the
// drag with a preview of the throw, the release lets the ball go with a force of one unit per pixel.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <string>

namespace kw {
class LineRenderer;
}

namespace game {

class Sling : public kw::Component {
  public:
    std::string Ball; // template path, e.g. "Prefab/Sling_Ball"
    kw::Vector3 Start_Pos;
    kw::Vector3 End_Pos;
    kw::Vector3 _pos;
    float _distance = 0;
    kw::Ref<kw::Transform> _ball;
    float _sense = 0.02f;
    kw::Ref<kw::LineRenderer> _line;
    float Parabola_time = 2;
    float Parabola_Division_time = 0.01f;
    kw::Vector3 Dir2;

    const char* TypeName() const override { return "Sling"; }

    void Start() override;
    void Update() override;

  private:
    void Press();
    void Throw();
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
