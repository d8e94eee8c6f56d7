#include "platform/ui/BuiltinSprites.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Fills img with white, alpha from a coverage function of the pixel centre.
template <class Coverage> Image White(int w, int h, Coverage cover) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * size_t(h) * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = std::clamp(cover(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
            img.Pixel(x, y)[3] = uint8_t(std::lround(a * 255));
        }
    return img;
}

// Signed distance from a point to a rounded rectangle of size w x h with corner radius r (negative inside).
float RoundedDistance(float px, float py, float w, float h, float r) {
    float qx = std::fabs(px - w * 0.5f) - (w * 0.5f - r);
    float qy = std::fabs(py - h * 0.5f) - (h * 0.5f - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

Image Rounded(int size, float radius) {
    float s = float(size);
    return White(size, size, [&](float x, float y) { return 0.5f - RoundedDistance(x, y, s, s, radius); });
}

} // namespace

bool BuiltinSprites::Make(const std::string& name, Image& out, SpriteBorder& border) {
    if (name == ROUNDED) {
        out = Rounded(96, 36);
        border = {40, 40, 40, 40};
    } else if (name == ROUNDED_SMALL) {
        out = Rounded(64, 18);
        border = {22, 22, 22, 22};
    } else if (name == SHADOW) {
        // A rounded rectangle blurred by a smooth falloff over 24 pixels, black.
        const float size = 128, blur = 24, radius = 36;
        out = White(int(size), int(size), [&](float x, float y) {
            float dd = RoundedDistance(x - blur, y - blur, size - 2 * blur, size - 2 * blur, radius);
            float t = std::clamp(1.0f - (dd + blur * 0.35f) / blur, 0.0f, 1.0f);
            return t * t * (3 - 2 * t) * 0.55f;
        });
        for (size_t i = 0; i < out.rgba.size(); i += 4)
            out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 0;
        border = {60, 60, 60, 60};
    } else if (name == CIRCLE) {
        out = White(128, 128, [](float x, float y) { return 64.5f - std::hypot(x - 64, y - 64); });
        border = {};
    } else if (name == RING) {
        out = White(128, 128, [](float x, float y) {
            float r = std::hypot(x - 64, y - 64);
            return std::min(63.5f - r, r - 45.5f) + 0.5f;
        });
        border = {};
    } else {
        return false;
    }
    return true;
}

} // namespace kw
