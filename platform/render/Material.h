#pragma once
// How a mesh surface looks: colour, optional texture, lighting and blending.
#include "platform/engine/Color.h"
#include "platform/render/ResourceHandle.h"

namespace kw {

struct Material {
    Color baseColor = Color::White();
    TextureHandle texture;           // none: plain colour
    bool lit = true;                 // false: base colour as is, no light
    bool transparent = false;        // alpha blended, drawn back to front after opaque meshes
    Color emission = Color::Black(); // added after lighting; rgb only
};

} // namespace kw
