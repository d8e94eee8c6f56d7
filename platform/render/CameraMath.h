#pragma once
// Camera matrices and point conversions; turns the engine's left-handed world into OpenGL's clip space.
#include "platform/engine/Matrix4x4.h"
#include "platform/render/CameraView.h"

#include <array>

namespace kw {

class CameraMath {
  public:
    // World to OpenGL eye space (right-handed, looking down -z); the only place the z axis flips.
    static Matrix4x4 View(Vector3 position, Quaternion rotation);
    static Matrix4x4 Projection(const CameraView& camera, float aspect);
    // Width over height of the camera's viewport on a target of the given pixel size.
    static float Aspect(const CameraView& camera, int targetWidth, int targetHeight);
    // The camera's viewport in target pixels, bottom-left origin, clamped to the target: {x, y, w, h}.
    static std::array<int, 4> ViewportPixels(const RenderRect& normalized, int targetWidth, int targetHeight);

    // x, y in 0..1 across the viewport (bottom-left origin); z is the distance in front of the camera.
    static Vector3 WorldToViewportPoint(const CameraView& camera, float aspect, Vector3 world);
    // Inverse of WorldToViewportPoint.
    static Vector3 ViewportToWorldPoint(const CameraView& camera, float aspect, Vector3 viewport);
};

} // namespace kw
