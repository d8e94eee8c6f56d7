#pragma once
// One camera's view of the frame: its placement, projection, viewport, clearing and what it sees.
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/render/LineItem.h"
#include "platform/render/MeshDrawItem.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/RenderRect.h"
#include "platform/render/WorldQuad.h"

#include <vector>

namespace kw {

struct CameraView {
    enum class Projection { Perspective, Orthographic };
    enum class Clear { ColorAndDepth, DepthOnly, Nothing };

    Vector3 position;
    Quaternion rotation; // the camera looks along its local +z
    Projection projection = Projection::Perspective;
    float fieldOfView = 60;     // vertical, degrees
    float orthographicSize = 5; // half the vertical extent, world units
    float nearClip = 0.3f;
    float farClip = 1000;
    RenderRect viewport; // normalized 0..1, bottom-left origin
    Clear clear = Clear::ColorAndDepth;
    Color background{0.19f, 0.3f, 0.47f};
    float depth = 0; // lower depth renders first

    std::vector<MeshDrawItem> meshes;
    std::vector<LineItem> lines;
    std::vector<ParticleBurst> particles;
    std::vector<WorldQuad> worldQuads;
};

} // namespace kw
