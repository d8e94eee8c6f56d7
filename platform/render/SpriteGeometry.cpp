/*
 * Turns lines, world quads and overlay quads into vertices and triangle indices, appended to
 * buffers that the caller owns and may already have filled. Indices are absolute, so each builder
 * first notes the vertex count as its base. Lines and world quads go straight to triangles. A
 * clipped overlay is built whole, rotation and fill included, and then the new tail of both
 * buffers is cut by ClipToRect, so earlier geometry stays as it was.
 */
#include "platform/render/SpriteGeometry.h"

#include "platform/engine/Mathf.h"
#include "platform/engine/Vector2.h"

#include <cmath>

namespace kw {

namespace {

CompiledFrame::Vertex MakeVertex(Vector3 p, Vector2 uv, Color c) {
    return {{p.x, p.y, p.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
}

// Maps a point of the rect to the matching point of the uv rect.
Vector2 UvAt(const OverlayQuad& q, Vector2 p) {
    // Divides by the rect's size, so AppendOverlay turns away empty rects before it gets here.
    float tx = (p.x - q.rect.x) / q.rect.width, ty = (p.y - q.rect.y) / q.rect.height;
    return {q.uv.x + tx * q.uv.width, q.uv.y + ty * q.uv.height};
}

} // namespace

// Each point yields a left and a right vertex, half the width to either side, and each pair of
// neighbouring points yields two triangles. Texture u runs across the ribbon and v along it by
// point index, not by length: with 5 points the second has v = 0.25 however far away it lies.
void SpriteGeometry::AppendLine(const LineItem& line, Vector3 cameraPosition, Vector3 cameraForward,
                                bool orthographic, Vertices& vertices, Indices& indices) {
    const size_t n = line.points.size();
    // The negated test also turns away a NaN width.
    if (n < 2 || !(line.width > 0)) return;
    auto base = static_cast<uint32_t>(vertices.size());
    const float half = line.width * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        Vector3 p = line.points[i];
        // Averaging the neighbouring segments makes joints meet instead of leaving notches.
        Vector3 prev = line.points[i > 0 ? i - 1 : i], next = line.points[i + 1 < n ? i + 1 : i];
        Vector3 tangent = (next - p).Normalized() + (p - prev).Normalized();
        // Where the line folds straight back, the two directions cancel out; the chord between the
        // neighbours stands in.
        if (tangent.SqrMagnitude() < 1e-12f) tangent = (next - prev).Normalized();
        // Parallel view rays share one direction, while a perspective camera sees each point from
        // its own angle.
        Vector3 toCamera = orthographic ? -cameraForward : cameraPosition - p;
        Vector3 side = Vector3::Cross(tangent, toCamera).Normalized();
        // The cross product vanishes when the line points at the camera. World up is tried next,
        // and a fixed right vector remains for a line that is vertical as well, so the ribbon
        // keeps its width.
        if (side.SqrMagnitude() < 1e-12f) side = Vector3::Cross(tangent, Vector3::Up()).Normalized();
        if (side.SqrMagnitude() < 1e-12f) side = Vector3::Right();
        float v = static_cast<float>(i) / static_cast<float>(n - 1);
        vertices.push_back(MakeVertex(p - side * half, {0, v}, line.color));
        vertices.push_back(MakeVertex(p + side * half, {1, v}, line.color));
    }
    // Points i and i + 1 own four consecutive vertices starting at base + 2 * i. With 3 points
    // that makes 6 vertices and 12 indices.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint32_t l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        indices.insert(indices.end(), {l0, l1, r0, r0, l1, r1});
    }
}

void SpriteGeometry::AppendWorldQuad(const WorldQuad& q, Vertices& vertices, Indices& indices) {
    if (!(q.size.x > 0) || !(q.size.y > 0)) return;
    auto base = static_cast<uint32_t>(vertices.size());
    float hx = q.size.x * 0.5f, hy = q.size.y * 0.5f;
    const Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (Vector2 c : corners) {
        Vector3 p = q.model.MultiplyPoint({c.x * hx, c.y * hy, 0});
        // Corner signs of -1 and 1 become 0 and 1, so the same table drives both the position and
        // the texture coordinate.
        Vector2 uv{q.uv.x + (c.x * 0.5f + 0.5f) * q.uv.width, q.uv.y + (c.y * 0.5f + 0.5f) * q.uv.height};
        vertices.push_back(MakeVertex(p, uv, q.color));
    }
    // The corners come as bottom left, top left, bottom right, top right in the quad's own axes;
    // both triangles share the diagonal 1-2 and wind the same way.
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
}

void SpriteGeometry::AppendOverlay(const OverlayQuad& q, Vertices& vertices, Indices& indices) {
    if (!(q.rect.width > 0) || !(q.rect.height > 0)) return;
    if (q.clipped) {
        auto firstVertex = static_cast<uint32_t>(vertices.size()),
             firstIndex = static_cast<uint32_t>(indices.size());
        // The copy has clipping off, so the recursion goes one level deep. Cutting the finished
        // triangles lets one clipper serve plain, filled and rotated quads alike.
        OverlayQuad whole = q;
        whole.clipped = false;
        AppendOverlay(whole, vertices, indices);
        ClipToRect(q.clip, firstVertex, firstIndex, vertices, indices);
        return;
    }
    const float amount = q.fill == OverlayQuad::Fill::None ? 1.0f : Mathf::Clamp01(q.fillAmount);
    if (!(amount > 0)) return;

    auto base = static_cast<uint32_t>(vertices.size());
    const Vector2 center{q.rect.x + q.rect.width * 0.5f, q.rect.y + q.rect.height * 0.5f};
    const float rot = q.rotation * Mathf::DEG2RAD, cr = std::cos(rot), sr = std::sin(rot);
    auto emit = [&](Vector2 p) {
        // Texture coordinates come from the point before it is rotated, so the picture turns with
        // the quad. They also follow the cut edge of a partial fill, which crops the picture
        // instead of squeezing it.
        Vector2 uv = UvAt(q, p);
        Vector2 d = p - center;
        Vector2 r =
            q.rotation == 0 ? p : Vector2{center.x + d.x * cr - d.y * sr, center.y + d.x * sr + d.y * cr};
        vertices.push_back(MakeVertex({r.x, r.y, 0}, uv, q.color));
    };

    if (q.fill != OverlayQuad::Fill::Radial360) {
        float x0 = q.rect.x, x1 = q.rect.XMax();
        // For x = 10, width 100 and amount 0.25, the left origin draws 10 to 35 and the right
        // origin 85 to 110.
        if (q.fill == OverlayQuad::Fill::Horizontal) {
            if (q.origin == OverlayQuad::Origin::Right)
                x0 = x1 - q.rect.width * amount;
            else
                x1 = x0 + q.rect.width * amount;
        }
        for (Vector2 p : {Vector2{x0, q.rect.y}, Vector2{x0, q.rect.YMax()}, Vector2{x1, q.rect.y},
                          Vector2{x1, q.rect.YMax()}})
            emit(p);
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        return;
    }

    // A fan from the centre sweeping from straight up; it bends at each corner it passes so the
    // filled part stays exactly inside the rect.
    const float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
    const float sign = q.clockwise ? 1.0f : -1.0f;
    auto boundary = [&](float a) {
        Vector2 d{sign * std::sin(a), std::cos(a)};
        float tx = std::fabs(d.x) > 1e-9f ? hw / std::fabs(d.x) : 1e30f;
        float ty = std::fabs(d.y) > 1e-9f ? hh / std::fabs(d.y) : 1e30f;
        float t = std::min(tx, ty);
        return Vector2{center.x + d.x * t, center.y + d.y * t};
    };
    const float end = amount * 2 * Mathf::PI;
    const float corner = std::atan2(hw, hh); // sweep angle of the first corner
    // Sweep angles of the four corners in passing order. A 100 x 50 rect has them at about 63.4,
    // 116.6, 243.4 and 296.6 degrees; with amount 0.5 the sweep ends at 180, so it bends at two
    // corners and then stops, giving three triangles.
    const float corners[4] = {corner, Mathf::PI - corner, Mathf::PI + corner, 2 * Mathf::PI - corner};
    emit(center);
    emit(boundary(0));
    uint32_t last = base + 1;
    auto fanTo = [&](float a) {
        emit(boundary(a));
        uint32_t next = last + 1;
        // Same screen winding either way round; culling is off for UI, but keep it tidy.
        if (q.clockwise)
            indices.insert(indices.end(), {base, last, next});
        else
            indices.insert(indices.end(), {base, next, last});
        last = next;
    };
    // The strict comparison leaves out a corner that coincides with the end, which the last fanTo
    // emits anyway; otherwise the fan would gain an empty triangle.
    for (float c : corners)
        if (c < end) fanTo(c);
    fanTo(end);
}

void SpriteGeometry::ClipToRect(const RenderRect& clip, uint32_t firstVertex, uint32_t firstIndex,
                                Vertices& vertices, Indices& indices) {
    // Fully inside: nothing to cut, the common case for masked elements.
    bool inside = true;
    // Looking at the vertices alone is enough: the clip rect is convex, so triangles whose corners
    // are all inside lie inside as a whole.
    for (size_t i = firstVertex; i < vertices.size() && inside; ++i) {
        const auto& p = vertices[i].position;
        inside = p[0] >= clip.x && p[0] <= clip.XMax() && p[1] >= clip.y && p[1] <= clip.YMax();
    }
    if (inside) return;

    using V = CompiledFrame::Vertex;
    auto lerp = [](const V& a, const V& b, float t) {
        V r;
        for (int k = 0; k < 3; ++k)
            r.position[k] = a.position[k] + (b.position[k] - a.position[k]) * t;
        for (int k = 0; k < 2; ++k)
            r.uv[k] = a.uv[k] + (b.uv[k] - a.uv[k]) * t;
        for (int k = 0; k < 4; ++k)
            r.color[k] = a.color[k] + (b.color[k] - a.color[k]) * t;
        return r;
    };
    // Sutherland-Hodgman against the four edges, one triangle at a time; each piece is a small convex fan.
    struct Edge {
        int axis;
        float value;
        bool keepAbove;
    };
    const Edge edges[4] = {
        {0, clip.x, true}, {0, clip.XMax(), false}, {1, clip.y, true}, {1, clip.YMax(), false}};
    // Kept between calls: a sliding masked panel cuts quads every frame.
    static thread_local std::vector<V> tris, poly, next;
    tris.clear();
    // The triangles are copied out with full vertices because both buffers are cut back next and
    // then refilled with the pieces. Pieces no longer share vertices with each other.
    for (size_t i = firstIndex; i + 2 < indices.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            tris.push_back(vertices[indices[i + size_t(k)]]);
    vertices.resize(firstVertex);
    indices.resize(firstIndex);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        poly.assign(tris.begin() + long(t), tris.begin() + long(t) + 3);
        // Each edge cuts what the previous one left. For a quad from 0 to 10 cut at x = 5, the
        // first triangle (0,0), (0,10), (10,0) becomes (0,0), (0,10), (5,5), (5,0), two triangles;
        // the other becomes one.
        for (const Edge& e : edges) {
            next.clear();
            auto in = [&](const V& v) {
                return e.keepAbove ? v.position[e.axis] >= e.value : v.position[e.axis] <= e.value;
            };
            for (size_t a = 0; a < poly.size(); ++a) {
                const V& cur = poly[a];
                const V& nxt = poly[(a + 1) % poly.size()];
                bool ci = in(cur), ni = in(nxt);
                if (ci) next.push_back(cur);
                // One end inside and one outside means the side crosses the edge, so the crossing
                // point joins the outline whether the side is entering or leaving.
                if (ci != ni) {
                    float d = nxt.position[e.axis] - cur.position[e.axis];
                    next.push_back(lerp(cur, nxt, d != 0 ? (e.value - cur.position[e.axis]) / d : 0));
                }
            }
            poly.swap(next);
            // Fewer than three points enclose no area, so this triangle adds nothing.
            if (poly.size() < 3) break;
        }
        if (poly.size() < 3) continue;
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), poly.begin(), poly.end());
        // The outline stays convex, so a fan from its first vertex covers it with two triangles
        // fewer than it has vertices.
        for (uint32_t k = 1; k + 1 < poly.size(); ++k)
            indices.insert(indices.end(), {base, base + k, base + k + 1});
    }
}

} // namespace kw
