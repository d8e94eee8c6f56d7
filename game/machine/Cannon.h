#pragma once
// A cannon the player aims by dragging: a press marks the start, holding aims opposite to the drag and
// shows the flight on a preview line, the release fires a volley of Max_Bullet_Count bullets pushed by
// Power per pixel of drag. Volleys may overlap; a volley reads the aim at each shot. Spent bullets come back
// to the cannon and are fired again before any new one is made.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace kw {
class LineRenderer;
}

namespace game {

class Bullet;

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
    // Spent bullets waiting out of play go with their cannon.
    void OnDestroy() override;

    // Redraws the preview from the current aim.
    void DrawLine();
    // Fires one volley; what a release starts.
    kw::Routine Cor_Shoot();
    // The launch force of a bullet fired now.
    kw::Vector3 ShotForce() const { return Dir * _distance * Power; }
    // A bullet of this cannon whose time is up: out of play until a volley fires it again.
    void TakeBack(Bullet& bullet);

  private:
    kw::Vector3 Muzzle() const;
    void ReportOnce(unsigned bit, const std::string& message);
    // A spent bullet placed at the muzzle and back in play, or a new one; null when the template is missing.
    kw::GameObject* NextBullet(kw::Vector3 at);
    unsigned _reported = 0;
    std::vector<kw::Ref<Bullet>> _spent;
};

} // namespace game
