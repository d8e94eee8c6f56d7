/*
 * Works out the aim of a drag and plots a launch curve under gravity, keeping no state between
 * calls.
 */
#include "game/machine/DragAim.h"

#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"

#include <cmath>

namespace game {

void DragAim::Aim(kw::Vector3 start, kw::Vector3 end, kw::Vector3& dir, float& distance) {
    kw::Vector3 d = start - end;
    distance = d.Magnitude();
    d.z = 0;
    const float len = d.Magnitude();
    dir = len > 1e-5f ? d / len : kw::Vector3{};
}

int DragAim::PointCount(float span, float step) {
    // The negated comparisons also catch NaN, which gives 0 points.
    if (!(step > 0) || !(span > 0)) return 0;
    const float n = span / step;
    // The limit is tested before the cast, because a huge float does not fit an int. The cannon's
    // defaults, 2 / 0.01, give about 200 points.
    return n >= float(MAX_PREVIEW_POINTS) ? MAX_PREVIEW_POINTS : int(n);
}

void DragAim::DrawParabola(kw::LineRenderer& line, kw::Vector3 origin, kw::Vector3 v, float span,
                           float step) {
    const int n = PointCount(span, step);
    const float g = kw::Physics::gravity().y;
    line.SetPositionCount(n);
    float t = 0;
    for (int k = 0; k < n; ++k) {
        line.SetPosition(k, origin + v * t + kw::Vector3{0, 0.5f * g * t * t, 0});
        t += step;
    }
}

} // namespace game
