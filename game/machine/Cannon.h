#pragma once
// A cannon the player aims by dragging: a press marks the start, holding aims opposite to the drag and
// shows the flight on a preview line, the release fires a volley of Max_Bullet_Count bullets pushed by
// Power per pixel of drag. Volleys may overlap; a volley reads the aim at each shot.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

namespace kw {
class LineRenderer;
}

namespace game {

class Cannon : public kw::Component {
  public:
    static constexpr const char* BULLET_TEMPLATE = "Prefab/Bullet";

    float _sense = 0.02f;
    float Power = 3;
    float Line_MaxTime = 2;
    float Line_DivisionTime = 0.01f;
    float Shoot_Interval = 0.2f;
    int Max_Bullet_Count = 0;
    int Current_Bullet_Count = 0; // kept for documents; no behaviour reads it
    kw::Vector3 Dir;
    kw::Vector3 Start_Pos;
    kw::Vector3 End_Pos;
    kw::Ref<kw::Transform> Bullet_Spawn_Pos;
    float _distance = 0;
    kw::Ref<kw::Transform> Current_Bullet;
    kw::Ref<kw::LineRenderer> _line;
    float _waitseconds = 0; // the wait between bullets, taken from Shoot_Interval on the first frame

    const char* TypeName() const override { return "Cannon"; }

    void Start() override;
    void Update() override;

    // Redraws the preview from the current aim.
    void DrawLine();
    // Fires one volley; what a release starts.
    kw::Routine Cor_Shoot();
    // The launch force of a bullet fired now.
    kw::Vector3 ShotForce() const { return Dir * _distance * Power; }

  private:
    kw::Vector3 Muzzle() const;
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
