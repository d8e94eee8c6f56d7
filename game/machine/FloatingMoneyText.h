#pragma once
// Shows one of the controller's pooled floating money texts at a world point: tiny scale, the amount on its
// child 1, a rise by an offset over 0.75 s, then back to the waiting pool. Shared by the parts that pay.
#include "platform/engine/Vector3.h"

#include <string>

namespace kw {
class Transform;
}

namespace game {

class GameManager;

struct FloatingMoneyText {
    static constexpr float SCALE = 0.01f;
    static constexpr float RISE_TIME = 0.75f;
    static constexpr float EDGE_MARGIN = 0.14f; // of the screen width: room for the coin and a short sum

    enum class Result { Shown, NoPools, PoolEmpty, NoLabel };

    // Takes the first free text of the controller's pools; NoLabel still shows the (empty) text.
    static Result Show(GameManager& gm, kw::Vector3 at, kw::Vector3 rise, double amount);
    // The point moved sideways, at its depth and height, so a text shown there stays inside the main
    // camera's view: parts at the machine's sides would show their texts half outside the screen.
    static kw::Vector3 KeepOnScreen(kw::Vector3 at);
    // Hides a risen text and hands it back to the controller's waiting pool (it stays where it is when there
    // is no controller any more). A tween's completion calls it with the text, its own target: such a
    // callback runs only while its target lives, and one pointer keeps it within std::function's own
    // storage, so showing a text allocates nothing.
    static void Return(kw::Transform* text);
};

} // namespace game
