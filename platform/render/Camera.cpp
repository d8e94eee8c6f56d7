/*
 * Tracks the enabled cameras and the screen size in one shared state, and converts points between
 * world space and screen pixels. Enabling and disabling a camera maintains the list that main()
 * searches. Each conversion takes a fresh View() of the settings, leaves the projection to
 * CameraMath, and applies the camera's screen rectangle itself.
 */
#include "platform/render/Camera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "platform/render/CameraMath.h"

#include <algorithm>

namespace kw {

namespace {
// The enabled cameras and the screen they draw to, owned by the engine.
struct CameraState {
    // Pointers are not owned, and stay in the order the cameras were enabled.
    std::vector<Camera*> cameras;
    int width = 540, height = 960;
};
CameraState& State() {
    return Engine::Get().Subsystem<CameraState>([](Engine&) { return std::make_unique<CameraState>(); });
}
} // namespace

void Camera::OnEnable() {
    State().cameras.push_back(this);
}
void Camera::OnDisable() {
    std::erase(State().cameras, this);
}

const std::vector<Camera*>& Camera::AllCameras() {
    return State().cameras;
}

Camera* Camera::main() {
    const auto& cameras = State().cameras;
    // The earliest enabled camera with the tag wins; without one, the earliest enabled camera of
    // all is used, or null if there is none.
    for (Camera* c : cameras)
        if (c->CompareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetScreenSize(int width, int height) {
    // At least 1, because ScreenToWorldPoint divides by both sizes.
    State().width = std::max(1, width);
    State().height = std::max(1, height);
}
int Camera::ScreenWidth() {
    return State().width;
}
int Camera::ScreenHeight() {
    return State().height;
}

CameraView Camera::View() const {
    CameraView v;
    v.position = transform()->position();
    v.rotation = transform()->rotation();
    v.projection = orthographic ? CameraView::Projection::Orthographic : CameraView::Projection::Perspective;
    v.fieldOfView = fieldOfView;
    v.orthographicSize = orthographicSize;
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    v.viewport = rect;
    // Values other than 1 and 2 clear both colour and depth.
    v.clear = clearFlags == 1
                  ? CameraView::Clear::DepthOnly
                  : (clearFlags == 2 ? CameraView::Clear::Nothing : CameraView::Clear::ColorAndDepth);
    v.background = backgroundColor;
    v.depth = depth;
    return v;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    CameraView v = View();
    float aspect = CameraMath::Aspect(v, ScreenWidth(), ScreenHeight());
    Vector3 vp = CameraMath::WorldToViewportPoint(v, aspect, world);
    // The rectangle is in fractions of the screen: with x 0.5, width 0.5 and a 540 pixel screen,
    // viewport x 0.5 lands at 405. The z value passes through unscaled.
    return {(rect.x + vp.x * rect.width) * float(ScreenWidth()), (rect.y + vp.y * rect.height) * float(ScreenHeight()),
            vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    CameraView v = View();
    float aspect = CameraMath::Aspect(v, ScreenWidth(), ScreenHeight());
    // Undoes the mapping of WorldToScreenPoint in reverse order: 405 / 540 is 0.75, less 0.5 is
    // 0.25, divided by 0.5 gives 0.5 again.
    Vector3 vp{(screen.x / float(ScreenWidth()) - rect.x) / rect.width,
               (screen.y / float(ScreenHeight()) - rect.y) / rect.height, screen.z};
    return CameraMath::ViewportToWorldPoint(v, aspect, vp);
}

} // namespace kw
