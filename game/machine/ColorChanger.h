#pragma once
// The dye station: a plain piece passing through gets one of _ChangeMat at random and the state TypeNum
// (and counts for a dye order); every piece passing, dyed here or not, is paid by its state, with a
// floating money text at most every Floating_Max_Time. The piece then goes on through the machine.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>
#include <vector>

namespace game {

class GameManager;
class Popcorn;

class ColorChanger : public kw::Component {
  public:
    // Where the text appears relative to the piece; its depth is fixed, in front of every machine.
    static constexpr float TEXT_LIFT = 1;
    static constexpr float TEXT_DEPTH = -6;
    static constexpr float TEXT_RISE = 2;

    std::vector<kw::Color> _ChangeMat;
    float Floating_Current_time = 0;
    float Floating_Max_Time = 0.3f;
    kw::Ref<GameManager> _gamemanager;
    int TypeNum = 1;

    const char* TypeName() const override { return "ColorChanger"; }

    void OnEnable() override;
    void OnTriggerEnter(kw::Collider* other) override;

    // Dyes (when plain) and pays for one piece; what the trigger does for an active tagged object.
    void Receive(Popcorn& piece);

  private:
    kw::Routine Cor_Timer();
    void ReportOnce(unsigned bit, const std::string& message);
    unsigned _reported = 0;
};

} // namespace game
