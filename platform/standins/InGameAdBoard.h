#pragma once
// A placement of the in-game ad SDK in the 3D scene: while the SDK runs, the board's face shows an ad
// picture drawn for the SDK's camera only (a world canvas bound to it); otherwise a quiet empty slot.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

#include <memory>

namespace kw {

class Camera;
class Canvas;
class InGameAdStandIn;

class InGameAdBoard : public Component {
  public:
    const char* TypeName() const override { return "InGameAdBoard"; }

    // The face's size in world units; the picture fills it, just in front of the board.
    Vector2 size{2.4f, 1.4f};
    // Which made-up advertiser it shows (boards differ).
    int advertiser = 0;

    void Awake() override;
    void LateUpdate() override;

    // Whether the picture is up, and for which camera.
    bool Showing() const;
    Camera* ShownFor() const;

  private:
    void MakeSlot();
    // A world canvas over the board's face, z in front of it, in canvas units of the face's size.
    Canvas* FaceCanvas(const char* name, float z);
    Ref<Canvas> _canvas;
    std::weak_ptr<InGameAdStandIn> _sdk; // the session whose camera the picture is drawn for
    Ref<Canvas> _slot;
};

void RegisterInGameAdBoardType();

} // namespace kw
