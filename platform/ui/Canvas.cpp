/*
 * Tracks the enabled canvases and works out how each maps to the screen. ScreenArea gives the part
 * covered, scaleFactor fits the reference resolution to it, and RootRect divides one by the other
 * to get the layout rectangle. World canvases skip all this and use their own size at scale 1.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
// The enabled canvases and the screen overlays are laid out on, owned by the engine.
struct CanvasState {
    std::vector<Canvas*> canvases;
    Vector2 screen{540, 960};
};
CanvasState& State() {
    return Engine::Get().Subsystem<CanvasState>([](Engine&) { return std::make_unique<CanvasState>(); });
}
} // namespace

void Canvas::OnEnable() {
    State().canvases.push_back(this);
}
void Canvas::OnDisable() {
    std::erase(State().canvases, this);
}
const std::vector<Canvas*>& Canvas::All() {
    return State().canvases;
}

void Canvas::SetScreenSize(float w, float h) {
    State().screen = {std::max(1.0f, w), std::max(1.0f, h)};
}
Vector2 Canvas::ScreenSize() {
    return State().screen;
}

bool Canvas::IsShown() const {
    if (!isActiveAndEnabled()) return false;
    if (renderMode != 1) return true;
    Camera* cam = worldCamera.Get();
    // Bound to no camera it acts as an overlay; bound to one it shows with that camera only.
    return !cam || cam->isActiveAndEnabled();
}

UIRect Canvas::ScreenArea() const {
    Camera* cam = renderMode == 1 ? worldCamera.Get() : nullptr;
    const Vector2 screen = ScreenSize();
    if (!cam) return {0, 0, screen.x, screen.y};
    RenderRect r = cam->rect;
    // Clamping the edges, not the size, cuts off what lies outside the screen: a viewport from
    // -0.25 to 0.5 covers 0 to 0.5, or 270 of 540 points.
    float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    float x1 = std::clamp(r.XMax(), 0.0f, 1.0f), y1 = std::clamp(r.YMax(), 0.0f, 1.0f);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x,
            std::max(0.0f, y1 - y0) * screen.y};
}

float Canvas::scaleFactor() const {
    if (isWorldSpace()) return 1.0f;
    UIRect area = ScreenArea();
    // For an area of 1080 x 960 and a 1080 x 1920 reference the ratios are 1 and 0.5; this takes
    // 0.5, and the root becomes 2160 x 1920.
    if (screenMatchMode == MATCH_EXPAND)
        return std::min(std::max(1.0f, area.width) / referenceResolution.x,
                        std::max(1.0f, area.height) / referenceResolution.y);
    // The same area gives logs 0 and -1, so a match of 0.5 yields 2^-0.5, about 0.71. The minimum
    // of 1 keeps the logarithm finite for an empty area.
    float lw = std::log2(std::max(1.0f, area.width) / referenceResolution.x);
    float lh = std::log2(std::max(1.0f, area.height) / referenceResolution.y);
    return std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
}

UIRect Canvas::RootRect() const {
    // World canvases are centred on their origin, while screen ones start at the bottom-left
    // corner.
    if (isWorldSpace()) return {-worldSize.x * 0.5f, -worldSize.y * 0.5f, worldSize.x, worldSize.y};
    float s = scaleFactor();
    UIRect area = ScreenArea();
    return {0, 0, area.width / s, area.height / s};
}

} // namespace kw
