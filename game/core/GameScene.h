#pragma once
// Builds the game scene: the controller's object (GameManager and DataManager), the camera pivot and main
// camera, the light, the fallen-piece floor, the floating money pools and the HUD. Stages are not part of
// it: the controller makes them from their templates when they are first entered.
namespace kw {
class Scene;
}

namespace game {

class GameScene {
  public:
    static constexpr const char* NAME = "Game";

    static void Build(kw::Scene& scene);
};

} // namespace game
