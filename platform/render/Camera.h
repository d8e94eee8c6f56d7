#pragma once
// A camera component: what the render system turns into one camera view per frame.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/render/CameraView.h"
#include "platform/render/RenderRect.h"

#include <vector>

namespace kw {

class Camera : public Component {
  public:
    const char* TypeName() const override { return "Camera"; }

    float fieldOfView = 60;
    bool orthographic = false;
    float orthographicSize = 5;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    Color backgroundColor{0.19f, 0.3f, 0.47f};
    // 0 colour and depth, 1 depth only, 2 nothing.
    int clearFlags = 0;
    RenderRect rect;
    // Layers this camera draws (bit per layer).
    unsigned cullingMask = 0xffffffffu;

    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    static const std::vector<Camera*>& AllCameras();

    // Screen pixels (bottom-left origin) against the current screen size.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const; // z is the distance from the camera
    CameraView View() const;

    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
};

} // namespace kw
