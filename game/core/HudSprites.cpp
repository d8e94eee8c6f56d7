#include "game/core/HudSprites.h"

#include "platform/engine/Color.h"
#include "platform/render/Image.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

struct Rgba {
    float r, g, b, a;
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Signed distance to a rounded rectangle centred at (cx, cy) (negative inside).
float RoundedBox(float x, float y, float cx, float cy, float w, float h, float r) {
    const float qx = std::fabs(x - cx) - (w * 0.5f - r);
    const float qy = std::fabs(y - cy) - (h * 0.5f - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Paints src over dst (straight alpha).
void Over(Rgba& dst, const Rgba& src) {
    const float a = src.a + dst.a * (1 - src.a);
    if (a <= 0) {
        dst = {0, 0, 0, 0};
        return;
    }
    dst.r = (src.r * src.a + dst.r * dst.a * (1 - src.a)) / a;
    dst.g = (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a;
    dst.b = (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a;
    dst.a = a;
}

Rgba Mix(const kw::Color& a, const kw::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

template <class Paint> kw::Image Draw(int w, int h, Paint paint) {
    kw::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c{0, 0, 0, 0};
            paint(float(x) + 0.5f, float(y) + 0.5f, c);
            std::uint8_t* p = img.Pixel(x, y);
            p[0] = std::uint8_t(std::lround(Clamp01(c.r) * 255));
            p[1] = std::uint8_t(std::lround(Clamp01(c.g) * 255));
            p[2] = std::uint8_t(std::lround(Clamp01(c.b) * 255));
            p[3] = std::uint8_t(std::lround(Clamp01(c.a) * 255));
        }
    return img;
}

struct FaceColours {
    kw::Color top, bottom, lip;
    float highlight; // strength of the light band along the top
};

// A raised button: a soft shadow, a darker lip under the face for depth, the face with a top-to-bottom
// gradient and a light band at its top. Row 0 is the top of the picture.
constexpr int FACE_W = 128, FACE_H = 144, FACE_RADIUS = 34, LIP = 10;
kw::Image RaisedFace(const FaceColours& c, int width = FACE_W, int height = FACE_H) {
    const float w = float(width) - 16, h = float(height) - 16 - LIP;
    const float cx = float(width) * 0.5f, faceCy = 8 + h * 0.5f;
    return Draw(width, height, [&](float x, float y, Rgba& out) {
        const float shadow = RoundedBox(x, y, cx, faceCy + LIP + 3, w + 4, h + 2, FACE_RADIUS);
        const float s = Clamp01(1 - (shadow + 3) / 8);
        Over(out, {0, 0, 0, 0.35f * s * s});
        const float lip = RoundedBox(x, y, cx, faceCy + LIP, w, h, FACE_RADIUS);
        Over(out, {c.lip.r, c.lip.g, c.lip.b, Clamp01(0.5f - lip)});
        const float face = RoundedBox(x, y, cx, faceCy, w, h, FACE_RADIUS);
        const float t = Clamp01((y - (faceCy - h * 0.5f)) / h);
        Rgba f = Mix(c.top, c.bottom, t);
        const float band = Clamp01(1 - std::fabs(y - (faceCy - h * 0.5f + 9)) / 5) * c.highlight;
        f.r += (1 - f.r) * band;
        f.g += (1 - f.g) * band;
        f.b += (1 - f.b) * band;
        f.a = Clamp01(0.5f - face);
        Over(out, f);
    });
}

// A gold coin: rim, face, an inner ring and a raised star, lit from the top left.
kw::Image Coin() {
    constexpr int S = 128;
    const float c = S * 0.5f;
    const kw::Color rim{0.78f, 0.47f, 0.08f}, faceTop{1.0f, 0.9f, 0.42f}, faceBottom{0.98f, 0.68f, 0.14f};
    const kw::Color star{1.0f, 0.95f, 0.62f};
    return Draw(S, S, [&](float x, float y, Rgba& out) {
        const float d = std::hypot(x - c, y - c);
        Over(out, {rim.r, rim.g, rim.b, Clamp01(60.5f - d)});
        Rgba f = Mix(faceTop, faceBottom, Clamp01((y - 12) / (S - 24)));
        f.a = Clamp01(51.5f - d);
        Over(out, f);
        // Inner ring, a little darker.
        const float ring = std::fabs(d - 42) - 2.2f;
        Over(out, {rim.r, rim.g, rim.b, 0.55f * Clamp01(0.5f - ring)});
        // Five-pointed star: inside when the point's radius is below the star's edge at its angle.
        const float a = std::atan2(x - c, c - y); // 0 at the top
        const float sector = 2 * 3.14159265f / 5;
        float k = std::fmod(a + 3.14159265f * 2 + sector / 2, sector) - sector / 2;
        const float outer = 28, inner = 12;
        const float edge =
            inner + (outer - inner) * std::pow(std::fabs(1 - std::fabs(k) / (sector / 2)), 1.6f);
        Over(out, {star.r, star.g, star.b, Clamp01((edge - d) * 0.9f)});
        // A glint at the top left.
        const float glint = std::hypot(x - (c - 22), y - (c - 26)) - 9;
        Over(out, {1, 1, 1, 0.55f * Clamp01(0.5f - glint)});
    });
}

// The income line: a pill, light when the upgrade can be bought and dimmer when not.
kw::Image Line(float shade, float alpha) {
    constexpr int W = 96, H = 48;
    return Draw(W, H, [&](float x, float y, Rgba& out) {
        const float d = RoundedBox(x, y, W * 0.5f, H * 0.5f, W - 4, H - 4, 20);
        Over(out, {shade, shade, shade, alpha * Clamp01(0.5f - d)});
    });
}

// Twelve soft rays from the middle, fading towards the rim: the light behind a celebration.
kw::Image Rays() {
    constexpr int S = 256;
    const float c = S * 0.5f;
    return Draw(S, S, [&](float x, float y, Rgba& out) {
        const float d = std::hypot(x - c, y - c) / c;
        if (d >= 1) return;
        const float a = std::atan2(y - c, x - c);
        const float ray = std::pow(std::fabs(std::cos(a * 6)), 6.0f); // 12 lobes
        const float fade = (1 - d) * (1 - d);
        Over(out, {1, 1, 1, Clamp01(ray * fade * 1.2f + 0.25f * fade * fade)});
    });
}

} // namespace

void HudSprites::Register() {
    kw::UISystem& ui = kw::UISystem::Instance();
    // Once per UI system: an engine reset makes a new one without them.
    if (ui.IsRegisteredSprite(COIN)) return;
    const kw::SpriteBorder face{44, 44 + LIP + 8, 44, 44}; // left, bottom, right, top
    ui.RegisterSprite(COIN, Coin());
    ui.RegisterSprite(BUTTON_READY,
                      RaisedFace({{1.0f, 0.84f, 0.36f}, {1.0f, 0.62f, 0.16f}, {0.8f, 0.4f, 0.06f}, 0.35f}),
                      face);
    ui.RegisterSprite(BUTTON_LOCKED,
                      RaisedFace({{0.74f, 0.76f, 0.8f}, {0.62f, 0.64f, 0.69f}, {0.45f, 0.47f, 0.52f}, 0.1f}),
                      face);
    ui.RegisterSprite(BUTTON, RaisedFace({{1, 1, 1}, {0.86f, 0.86f, 0.86f}, {0.6f, 0.6f, 0.6f}, 0.3f}), face);
    // Drawn at the stage buttons' size: the stage flow resets them to their sprite's native size.
    ui.RegisterSprite(STAGE_BUTTON,
                      RaisedFace({{1, 1, 1}, {0.88f, 0.88f, 0.88f}, {0.62f, 0.62f, 0.62f}, 0.3f}, 330, 140),
                      face);
    ui.RegisterSprite(LINE_ON, Line(1.0f, 0.92f), {22, 22, 22, 22});
    ui.RegisterSprite(LINE_OFF, Line(0.78f, 0.6f), {22, 22, 22, 22});
    ui.RegisterSprite(RAYS, Rays());
}

} // namespace game
