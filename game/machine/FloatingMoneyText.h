#pragma once
// Shows one of the controller's pooled floating money texts at a world point: tiny scale, the amount on its
// child 1, a rise by an offset over 0.75 s, then back to the waiting pool. Shared by the parts that pay.
#include "platform/engine/Vector3.h"

#include <string>

namespace game {

class GameManager;

struct FloatingMoneyText {
    static constexpr float SCALE = 0.01f;
    static constexpr float RISE_TIME = 0.75f;

    enum class Result { Shown, NoPools, PoolEmpty, NoLabel };

    // Takes the first free text of the controller's pools; NoLabel still shows the (empty) text.
    static Result Show(GameManager& gm, kw::Vector3 at, kw::Vector3 rise, double amount);
};

} // namespace game
