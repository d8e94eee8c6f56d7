#pragma once
// A textured rectangle in the world (world-space canvases): centred on the model origin in its XY plane,
// facing -z.
#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector2.h"
#include "platform/render/RenderRect.h"
#include "platform/render/ResourceHandle.h"

namespace kw {

struct WorldQuad {
    Matrix4x4 model;
    Vector2 size{1, 1};    // world units before the model matrix
    TextureHandle texture; // none: solid colour
    Color color = Color::White();
    RenderRect uv;
    int sortingOrder = 0; // lower first; equal orders keep their list order
};

} // namespace kw
