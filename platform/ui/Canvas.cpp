#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
std::vector<Canvas*> g_canvases;
Vector2 g_screen{540, 960};
} // namespace

void Canvas::OnEnable() { g_canvases.push_back(this); }
void Canvas::OnDisable() { std::erase(g_canvases, this); }
const std::vector<Canvas*>& Canvas::All() { return g_canvases; }

void Canvas::SetScreenSize(float w, float h) { g_screen = {std::max(1.0f, w), std::max(1.0f, h)}; }
Vector2 Canvas::ScreenSize() { return g_screen; }

float Canvas::scaleFactor() const {
    if (isWorldSpace()) return 1.0f;
    float lw = std::log2(g_screen.x / referenceResolution.x);
    float lh = std::log2(g_screen.y / referenceResolution.y);
    return std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
}

UIRect Canvas::RootRect() const {
    if (isWorldSpace()) return {-worldSize.x * 0.5f, -worldSize.y * 0.5f, worldSize.x, worldSize.y};
    float s = scaleFactor();
    return {0, 0, g_screen.x / s, g_screen.y / s};
}

} // namespace kw
