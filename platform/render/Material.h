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
    // The sun's highlight: how bright (0 none) and how tight (0 broad and dull, 1 a sharp glint).
    float specular = 0.25f;
    float glossiness = 0.3f;
};

} // namespace kw
