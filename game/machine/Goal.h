#pragma once
// The end of a piece's road: a trigger volume that pays for every piece entering it, shows a floating
// money text at most every Floating_Max_Time, hands sold popcorn to the store at that moment, and sends
// the piece back to its spawner's pool (or keeps it, when the goal is full).
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"

#include <string>
#include <vector>

namespace kw {
class Collider;
namespace UI {
class Graphic;
}
} // namespace kw

namespace game {

class GameManager;
class Popcorn;

class Goal : public kw::Component {
  public:
    // Where the piece's floating money text appears, relative to the piece.
    static constexpr kw::Vector3 FLOATING_TEXT_OFFSET{0, 2, -3};

    kw::Color Base_Mat = kw::Color::White();
    // Empty: recycled pieces keep their mesh (the spawner restores it on release anyway).
    std::string Base_Mesh;
    kw::Ref<kw::Transform> _waiting_Pool;
    float add_size = 0.2f;
    float Interval = 0.2f;
    int Max_Count = 50; // kept for documents; no behaviour reads it
    int Current_Count = 0;
    bool isFull = false;
    float Col_Radius = 3;     // kept for documents; no behaviour reads it
    kw::Ref<Goal> Front_Goal; // kept for documents; no behaviour reads it
    kw::Ref<Goal> Back_Goal;  // kept for documents; no behaviour reads it
    float Floating_Current_time = 0;
    float Floating_Max_Time = 0.3f;
    kw::Ref<GameManager> _gamemanager;
    kw::Vector3 Floating_Start_Offset{0, 4, -2}; // kept for documents; no behaviour reads it
    kw::Vector3 Floating_End_Offset{0, 2, 0.2f};

    const char* TypeName() const override { return "Goal"; }

    void OnEnable() override;
    void Start() override;
    void OnTriggerEnter(kw::Collider* other) override;

    // Pays for, counts and recycles (or keeps) one piece; what the trigger does for a tagged object.
    void Receive(Popcorn& piece);

  private:
    kw::Routine Cor_Timer();
    // False when no text was shown (no free text, or no room for one on screen).
    bool ShowFloatingText(GameManager& gm, Popcorn& piece, double amount);
    // Each set-up error is reported once per goal, not once per piece.
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
