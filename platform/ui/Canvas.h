#pragma once
// Root of a UI tree: drawn over the screen (scaled from a 1080 x 1920 portrait reference) or in the world.
#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace kw {

class Camera;

class Canvas : public Component {
public:
    const char* TypeName() const override { return "Canvas"; }

    // 0 overlay on the screen, 2 in the world (seen by worldCamera, or the main camera).
    int renderMode = 0;
    int sortingOrder = 0;
    Camera* worldCamera = nullptr;
    Vector2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height; in between blends them on a log scale.
    float matchWidthOrHeight = 0.5f;
    // World canvases: size of the canvas in canvas units (a world unit is one unit times the transform's scale).
    Vector2 worldSize{100, 100};

    bool isWorldSpace() const { return renderMode == 2; }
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
