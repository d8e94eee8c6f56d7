#include "game/store/StoreSprites.h"

#include "platform/engine/Color.h"
#include "platform/render/Image.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

// The kernels' colours: cream for plain popcorn, then the two dyes the machines make.
constexpr kw::Color KERNEL[3] = {{1.0f, 0.93f, 0.72f}, {1.0f, 0.45f, 0.62f}, {0.42f, 0.66f, 1.0f}};

// A striped bucket narrowing to its foot, heaped with kernels that each have a lit side and a shadow,
// over a soft round shadow. Coverage is worked out per pixel with a one-pixel soft edge.
kw::Image Bucket(const kw::Color& kernel) {
    constexpr int S = StoreSprites::SIZE;
    kw::Image img;
    img.width = img.height = S;
    img.rgba.assign(std::size_t(S) * S * 4, 0);
    struct Blob {
        float x, y, r;
    };
    // Kernels heaped over the rim, back row first so the front ones overlap them.
    constexpr Blob heap[] = {{52, 52, 20}, {80, 40, 22}, {108, 52, 20}, {38, 70, 18},
                             {64, 64, 21}, {96, 64, 21}, {122, 70, 18}, {80, 72, 19}};
    for (int py = 0; py < S; ++py)
        for (int px = 0; px < S; ++px) {
            const float x = px + 0.5f, y = py + 0.5f;
            float r = 0, g = 0, b = 0, a = 0;
            auto over = [&](float cr, float cg, float cb, float ca) {
                const float na = ca + a * (1 - ca);
                if (na <= 0) return;
                r = (cr * ca + r * a * (1 - ca)) / na;
                g = (cg * ca + g * a * (1 - ca)) / na;
                b = (cb * ca + b * a * (1 - ca)) / na;
                a = na;
            };
            // Ground shadow.
            const float sx = (x - 80) / 56, sy = (y - 150) / 8;
            const float sd = sx * sx + sy * sy;
            if (sd < 1) over(0, 0, 0, 0.28f * (1 - sd));
            // Bucket: top edge y 76 from x 30 to 130, foot y 146 from x 44 to 116.
            const float t = std::clamp((y - 76) / 70, 0.0f, 1.0f);
            const float half = 50 - 14 * t;
            const float edge = std::min({half - std::fabs(x - 80), y - 76, 146 - y});
            if (edge > -1) {
                const float cover = std::clamp(edge + 1, 0.0f, 1.0f) * 0.5f + (edge > 0 ? 0.5f : 0);
                const float u = (x - 80) / half; // -1 .. 1 across the bucket
                const bool red = int(std::floor((u + 1) * 3.5f)) % 2 == 0;
                const float shade = 0.82f + 0.18f * std::cos(u * 1.4f);
                if (red)
                    over(0.9f * shade, 0.16f * shade, 0.18f * shade, std::min(cover, 1.0f));
                else
                    over(0.99f * shade, 0.97f * shade, 0.93f * shade, std::min(cover, 1.0f));
                if (y < 86) over(1, 1, 1, 0.35f * std::min(cover, 1.0f)); // the rolled rim catches the light
            }
            // Kernels.
            for (const Blob& k : heap) {
                const float dx = x - k.x, dy = y - k.y;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > k.r + 1) continue;
                const float cover = std::clamp(k.r + 0.5f - d, 0.0f, 1.0f);
                // Lit from the top left, darker towards the bottom right and the outline.
                const float light = std::clamp(1.0f - ((dx + dy) / (2.2f * k.r)) * 0.35f, 0.55f, 1.15f);
                const float rim = d > k.r - 2.5f ? 0.78f : 1.0f;
                over(kernel.r * light * rim, kernel.g * light * rim, kernel.b * light * rim, cover);
                const float hx = dx + k.r * 0.35f, hy = dy + k.r * 0.35f;
                if (hx * hx + hy * hy < k.r * k.r * 0.08f) over(1, 1, 1, 0.7f * cover);
            }
            std::uint8_t* p = img.Pixel(px, py);
            p[0] = std::uint8_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
            p[1] = std::uint8_t(std::lround(std::clamp(g, 0.0f, 1.0f) * 255));
            p[2] = std::uint8_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255));
            p[3] = std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return img;
}

} // namespace

void StoreSprites::Register() {
    kw::UISystem& ui = kw::UISystem::Instance();
    // Once per UI system: an engine reset makes a new one without them.
    if (ui.IsRegisteredSprite(PRODUCT[0])) return;
    for (int i = 0; i < 3; ++i)
        ui.RegisterSprite(PRODUCT[i], Bucket(KERNEL[i]));
}

} // namespace game
