#pragma once
// The HUD's own pictures, drawn in code and registered with the UI under "Game/...": the coin, the raised
// button faces (ready to buy, locked, and a white one that widgets tint), and the income line's two faces.
namespace game {

class HudSprites {
  public:
    static constexpr const char* COIN = "Game/Coin";
    static constexpr const char* BUTTON_READY = "Game/Button_Ready";   // warm orange, raised: can be bought
    static constexpr const char* BUTTON_LOCKED = "Game/Button_Locked"; // flat slate grey: cannot
    static constexpr const char* BUTTON = "Game/Button";             // white raised face, tinted by its image
    static constexpr const char* STAGE_BUTTON = "Game/Stage_Button"; // white, 330 x 140 pixels
    static constexpr const char* LINE_ON = "Game/Line_On";
    static constexpr const char* LINE_OFF = "Game/Line_Off";
    static constexpr const char* RAYS = "Game/Rays"; // white rays from the middle, fading out, to tint

    // Registers every picture with the UI system; later calls for the same UI system do nothing.
    static void Register();
};

} // namespace game
