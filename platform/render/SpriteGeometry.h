#pragma once
// Builds the triangles of lines, world quads and overlay quads (fills and rotation included) on the CPU.
#include "platform/render/CompiledFrame.h"
#include "platform/render/LineItem.h"
#include "platform/render/OverlayQuad.h"
#include "platform/render/WorldQuad.h"

#include <vector>

namespace kw {

class SpriteGeometry {
  public:
    using Vertices = std::vector<CompiledFrame::Vertex>;
    using Indices = std::vector<uint32_t>;

    // A ribbon of the line's width turned to face the camera. Orthographic cameras face along forward.
    static void AppendLine(const LineItem& line, Vector3 cameraPosition, Vector3 cameraForward,
                           bool orthographic, Vertices& vertices, Indices& indices);
    static void AppendWorldQuad(const WorldQuad& quad, Vertices& vertices, Indices& indices);
    // Appends nothing for an empty rect, a fill of zero, or a quad clipped away.
    static void AppendOverlay(const OverlayQuad& quad, Vertices& vertices, Indices& indices);
    // Cuts the triangles from firstVertex / firstIndex on (built as lists over those vertices) to the part
    // inside an axis-aligned rect, interpolating texture coordinates and colours.
    static void ClipToRect(const RenderRect& clip, uint32_t firstVertex, uint32_t firstIndex,
                           Vertices& vertices, Indices& indices);
};

} // namespace kw
