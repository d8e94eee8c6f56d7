#pragma once
// A set of camera-facing particles drawn in one go; without a texture each is a soft round dot.
#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/render/ResourceHandle.h"

#include <vector>

namespace kw {

struct ParticleBurst {
    struct Point {
        Vector3 position;
        float size = 0.05f; // world units across
        Color color = Color::White();
    };
    std::vector<Point> points;
    TextureHandle texture;
};

} // namespace kw
