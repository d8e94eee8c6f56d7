#pragma once
// What the cannon and the sling share: the aim of a drag (opposite to it, in the screen plane) and the
// parabola that previews a launch on their line renderer.
#include "platform/engine/Vector3.h"

namespace kw {
class LineRenderer;
}

namespace game {

struct DragAim {
    // Most points a preview gets, whatever its time span and step: a bad step cannot stall the frame.
    static constexpr int MAX_PREVIEW_POINTS = 10000;

    // dir = (start - end) with z 0, normalised (zero when its length is 1e-5 or less); distance = |start -
    // end|.
    static void Aim(kw::Vector3 start, kw::Vector3 end, kw::Vector3& dir, float& distance);
    // Number of preview points: span / step truncated, 0 for a step that is not positive.
    static int PointCount(float span, float step);
    // Point k at t = k * step: origin + v t + (0, g t^2 / 2, 0), g the y of the physics gravity.
    static void DrawParabola(kw::LineRenderer& line, kw::Vector3 origin, kw::Vector3 v, float span,
                             float step);
};

} // namespace game
