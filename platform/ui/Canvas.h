#pragma once
// Root of a UI tree: drawn over the screen (scaled from a 1080 x 1920 portrait reference) or in the world.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace kw {

class Camera;

class Canvas : public Component {
  public:
    const char* TypeName() const override { return "Canvas"; }

    // 0 overlay on the screen; 1 over worldCamera's part of the screen, shown only while that camera is
    // active and enabled (each view its own HUD); 2 in the world (seen by worldCamera, or the main camera).
    int renderMode = 0;
    // Above every other canvas and first to get pointer presses: fullscreen ads, the banner, the rating
    // sheet. UISystem::TopLayer() is a ready one.
    bool topLayer = false;
    int sortingOrder = 0;
    // Weak: a destroyed camera reads as none, and world canvases fall back to the main camera.
    Ref<Camera> worldCamera;
    // World canvases: drawn by worldCamera alone (an in-game ad drawn for one camera), not by every
    // camera that sees the canvas's layer.
    bool onlyWorldCamera = false;
    Vector2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height; in between blends them on a log scale.
    float matchWidthOrHeight = 0.5f;
    // How the reference is fitted to a screen of another shape. MATCH_BLEND uses matchWidthOrHeight;
    // MATCH_EXPAND takes the smaller of the two scales, so the whole reference stays on screen (a tall
    // phone gets room at the top and bottom, a wide window at the sides). Both agree at the reference's
    // own shape.
    static constexpr int MATCH_BLEND = 0, MATCH_EXPAND = 1;
    int screenMatchMode = MATCH_BLEND;
    // World canvases: size of the canvas in canvas units (a world unit is one unit times the transform's
    // scale).
    Vector2 worldSize{100, 100};

    bool isWorldSpace() const { return renderMode == 2; }
    // Shown now: active and enabled, and its camera active where it is bound to one.
    bool IsShown() const;
    // Screen points covered by the canvas (the camera's viewport, or the screen); overlay and camera modes.
    UIRect ScreenArea() const;
    // Pixels of the screen per canvas unit.
    float scaleFactor() const;
    // The canvas's own rectangle in canvas units, origin bottom-left.
    UIRect RootRect() const;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<Canvas*>& All();

    static void SetScreenSize(float width, float height);
    static Vector2 ScreenSize();
};

} // namespace kw
