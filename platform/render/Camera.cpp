#include "platform/render/Camera.h"

#include "platform/engine/Transform.h"
#include "platform/render/CameraMath.h"

#include <algorithm>

namespace kw {

namespace {
std::vector<Camera*> g_cameras;
int g_width = 540, g_height = 960;
} // namespace

void Camera::OnEnable() {
    g_cameras.push_back(this);
}
void Camera::OnDisable() {
    std::erase(g_cameras, this);
}

const std::vector<Camera*>& Camera::AllCameras() {
    return g_cameras;
}

Camera* Camera::main() {
    for (Camera* c : g_cameras)
        if (c->CompareTag("MainCamera")) return c;
    return g_cameras.empty() ? nullptr : g_cameras.front();
}

void Camera::SetScreenSize(int width, int height) {
    g_width = std::max(1, width);
    g_height = std::max(1, height);
}
int Camera::ScreenWidth() {
    return g_width;
}
int Camera::ScreenHeight() {
    return g_height;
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
    v.clear = clearFlags == 1
                  ? CameraView::Clear::DepthOnly
                  : (clearFlags == 2 ? CameraView::Clear::Nothing : CameraView::Clear::ColorAndDepth);
    v.background = backgroundColor;
    v.depth = depth;
    return v;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    CameraView v = View();
    float aspect = CameraMath::Aspect(v, g_width, g_height);
    Vector3 vp = CameraMath::WorldToViewportPoint(v, aspect, world);
    return {(rect.x + vp.x * rect.width) * float(g_width), (rect.y + vp.y * rect.height) * float(g_height),
            vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    CameraView v = View();
    float aspect = CameraMath::Aspect(v, g_width, g_height);
    Vector3 vp{(screen.x / float(g_width) - rect.x) / rect.width,
               (screen.y / float(g_height) - rect.y) / rect.height, screen.z};
    return CameraMath::ViewportToWorldPoint(v, aspect, vp);
}

} // namespace kw
