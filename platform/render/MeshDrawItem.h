#pragma once
// One mesh to draw in a camera: which mesh, how it looks and where it is.
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Material.h"
#include "platform/render/ResourceHandle.h"

namespace kw {

struct MeshDrawItem {
    MeshHandle mesh;
    Material material;
    Matrix4x4 model;
};

} // namespace kw
