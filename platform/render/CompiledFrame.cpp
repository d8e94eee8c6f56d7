#include "platform/render/CompiledFrame.h"

namespace kw {

void CompiledFrame::Clear() {
    width = height = 0;
    shadow = {};
    cameras.clear();
    meshBatches.clear();
    instances.clear();
    vertices.clear();
    indices.clear();
    spriteBatches.clear();
    particles.clear();
    particleBatches.clear();
    overlay = {};
    overlayProjection = Matrix4x4::Identity();
    stats = {};
}

} // namespace kw
