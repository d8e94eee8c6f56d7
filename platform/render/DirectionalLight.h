#pragma once
// The frame's one sun light plus a hemisphere ambient (sky colour from above, ground colour from below).
#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"

namespace kw {

struct DirectionalLight {
    Vector3 direction{0.3f, -1.0f, 0.5f}; // where the light travels; need not be normalized
    Color color = Color::White();
    float intensity = 1.0f;
    Color skyAmbient{0.45f, 0.48f, 0.55f};
    Color groundAmbient{0.25f, 0.22f, 0.2f};
    float specular = 1.0f; // scales every material's highlight; 0 turns highlights off
    // A shadow map from the light over the first shadowDistance units in front of the camera that draws
    // the most lit meshes; slow machines turn it off.
    bool shadows = true;
    float shadowStrength = 0.5f; // share of the sunlight a shadow takes away
    float shadowDistance = 30.0f;
    float shadowSoftness = 2.5f; // filter radius in shadow map texels
};

} // namespace kw
