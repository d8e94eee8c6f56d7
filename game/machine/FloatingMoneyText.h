#pragma once
// Shows one of the controller's pooled floating money texts near a world point: it pops up to its tiny
// scale with the amount on its child 1, rises by an offset over 0.75 s while it fades, then goes back to
// the waiting pool. Shared by the parts that pay. Where it shows is picked on screen: inside the screen,
// clear of the HUD and of the other texts still rising, as near the point as there is room.
#include "platform/engine/Vector3.h"

#include <cstddef>

namespace kw {
class Transform;
}

namespace game {

class GameManager;

struct FloatingMoneyText {
    static constexpr float SCALE = 0.01f;
    static constexpr float RISE_TIME = 0.75f;
    static constexpr float POP_FROM = 0.4f; // share of the full size it pops up from
    static constexpr float POP_TIME = 0.18f;
    static constexpr float FADE_DELAY = 0.35f;
    // The pop overshoots its size a little (out-back easing); the room kept for a text allows for it.
    static constexpr float POP_PEAK = 1.1f;
    static constexpr float ROOM_MARGIN = 2.0f; // screen points around a text's footprint
    // Canvas units of the text's width: the coin and its gap, then a bold digit's advance per character,
    // at most the template's width. A short amount takes a short box, so a burst finds room.
    static constexpr float COIN_PART = 90, DIGIT_WIDTH = 44, FULL_WIDTH = 300;

    // NoRoom: the HUD is hidden (the store view) or every free place is taken; nothing is shown.
    enum class Result { Shown, NoPools, PoolEmpty, NoLabel, NoRoom };

    // Takes the first free text of the controller's pools; NoLabel still shows the (empty) text.
    static Result Show(GameManager& gm, kw::Vector3 at, kw::Vector3 rise, double amount);
    // Hides a risen text and hands it back to the controller's waiting pool (it stays where it is when there
    // is no controller any more). A tween's completion calls it with the text, its own target: such a
    // callback runs only while its target lives, and one pointer keeps it within std::function's own
    // storage, so showing a text allocates nothing.
    static void Return(kw::Transform* text);
    // Ends a showing text at once (a widget slid over it).
    static void Cut(kw::Transform* text);

  private:
    // Moves `at` on screen to the nearest room for the text's footprint; false when there is none. With no
    // camera on screen the point stays as it is.
    static bool Place(GameManager& gm, kw::Transform& text, kw::Vector3& at, kw::Vector3 rise);
    // Fits the text's canvas to the amount it shows (its coin and text keep their place at its left).
    static void FitWidth(kw::Transform& text, std::size_t characters);
};

} // namespace game
