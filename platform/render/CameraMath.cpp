/*
 * Derives matrices, pixel rectangles and point conversions from a CameraView, keeping no state of
 * its own. ViewportPixels gives the rectangle whose width over height is the aspect that
 * Projection and both point conversions expect. The conversions work in camera space without the
 * matrices, so a change to how Projection frames the view must be repeated in them.
 */
#include "platform/render/CameraMath.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace kw {

Matrix4x4 CameraMath::View(Vector3 position, Quaternion rotation) {
    // Undoes the camera's placement: the right factor moves the camera to the origin first, then
    // the left one removes its rotation.
    Matrix4x4 v = Matrix4x4::TRS(Vector3::Zero(), rotation.Inverse(), Vector3::One()) *
                  Matrix4x4::TRS(-position, Quaternion::Identity(), Vector3::One());
    // The camera looks along +z in the world; OpenGL's eye looks along -z.
    for (int c = 0; c < 4; ++c)
        v.At(2, c) = -v.At(2, c);
    return v;
}

Matrix4x4 CameraMath::Projection(const CameraView& camera, float aspect) {
    // Keeps far above near; equal planes would make the depth scale divide by zero.
    float n = camera.nearClip, f = std::max(camera.farClip, camera.nearClip + 1e-3f);
    if (camera.projection == CameraView::Projection::Orthographic) {
        float h = camera.orthographicSize, w = h * aspect;
        return Matrix4x4::Orthographic(-w, w, -h, h, n, f);
    }
    return Matrix4x4::Perspective(camera.fieldOfView, aspect, std::max(n, 1e-4f), f);
}

float CameraMath::Aspect(const CameraView& camera, int targetWidth, int targetHeight) {
    auto vp = ViewportPixels(camera.viewport, targetWidth, targetHeight);
    return vp[3] > 0 ? static_cast<float>(vp[2]) / static_cast<float>(vp[3]) : 1.0f;
}

std::array<int, 4> CameraMath::ViewportPixels(const RenderRect& r, int w, int h) {
    auto px = [](float v, int size) {
        return static_cast<int>(std::lround(Mathf::Clamp01(v) * static_cast<float>(size)));
    };
    // Rounds edges, not sizes, so neighbouring viewports meet: on 5 pixels an edge at 0.5 lands on
    // 3, giving halves 3 and 2 wide.
    int x0 = px(r.x, w), y0 = px(r.y, h), x1 = px(r.XMax(), w), y1 = px(r.YMax(), h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Vector3 CameraMath::WorldToViewportPoint(const CameraView& camera, float aspect, Vector3 world) {
    Vector3 local = camera.rotation.Inverse() * (world - camera.position);
    float halfH = camera.projection == CameraView::Projection::Orthographic
                      ? camera.orthographicSize
                      : std::tan(camera.fieldOfView * Mathf::DEG2RAD * 0.5f) * local.z;
    // A perspective point level with the camera has no finite projection, so it reports the
    // centre.
    if (std::fabs(halfH) < 1e-12f) return {0.5f, 0.5f, local.z};
    return {0.5f + 0.5f * local.x / (halfH * aspect), 0.5f + 0.5f * local.y / halfH, local.z};
}

Vector3 CameraMath::ViewportToWorldPoint(const CameraView& camera, float aspect, Vector3 viewport) {
    float halfH = camera.projection == CameraView::Projection::Orthographic
                      ? camera.orthographicSize
                      : std::tan(camera.fieldOfView * Mathf::DEG2RAD * 0.5f) * viewport.z;
    // With a 90 degree view and z 10, halfH is 10, so viewport y 0.75 becomes local y 5.
    Vector3 local{(viewport.x * 2 - 1) * halfH * aspect, (viewport.y * 2 - 1) * halfH, viewport.z};
    return camera.position + camera.rotation * local;
}

} // namespace kw
