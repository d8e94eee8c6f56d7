#include "platform/render/SpriteGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using kw::OverlayQuad;
using kw::SpriteGeometry;
using kw::Vector3;

namespace {

struct Mesh2D {
    SpriteGeometry::Vertices v;
    SpriteGeometry::Indices i;

    float Area() const {
        float a = 0;
        for (size_t t = 0; t + 2 < i.size(); t += 3)
            a += std::fabs(Signed(t));
        return a;
    }
    // Twice the signed area would be the cross product; half it for the triangle.
    float Signed(size_t t) const {
        const auto &p = v[i[t]].position, &q = v[i[t + 1]].position, &r = v[i[t + 2]].position;
        return 0.5f * ((q[0] - p[0]) * (r[1] - p[1]) - (r[0] - p[0]) * (q[1] - p[1]));
    }
    // Area-weighted centre of the covered region.
    std::pair<float, float> Centroid() const {
        float sx = 0, sy = 0, sa = 0;
        for (size_t t = 0; t + 2 < i.size(); t += 3) {
            float a = std::fabs(Signed(t));
            for (int k = 0; k < 3; ++k) {
                sx += a * v[i[t + k]].position[0] / 3;
                sy += a * v[i[t + k]].position[1] / 3;
            }
            sa += a;
        }
        return {sx / sa, sy / sa};
    }
};

Mesh2D Build(const OverlayQuad& q) {
    Mesh2D m;
    SpriteGeometry::AppendOverlay(q, m.v, m.i);
    return m;
}

OverlayQuad Square(OverlayQuad::Fill fill, float amount) {
    OverlayQuad q;
    q.rect = {100, 200, 40, 40}; // centre (120, 220)
    q.fill = fill;
    q.fillAmount = amount;
    return q;
}

} // namespace

TEST(SpriteGeometry, RadialFillCoversItsShareOfTheRectFromTheTop) {
    for (float amount : {0.0f, 0.125f, 0.25f, 0.4f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        SCOPED_TRACE(amount);
        Mesh2D m = Build(Square(OverlayQuad::Fill::Radial360, amount));
        // On a square each eighth of a turn covers an eighth of the area; in between it is off a little,
        // so compare against the exact wedge area where the sweep ends on a corner or edge midpoint.
        float eighths = amount * 8;
        if (std::fabs(eighths - std::round(eighths)) < 1e-5f) {
            EXPECT_NEAR(m.Area(), 1600 * amount, 0.05f);
        }
        for (const auto& vert : m.v) {
            EXPECT_GE(vert.position[0], 100 - 1e-3f);
            EXPECT_LE(vert.position[0], 140 + 1e-3f);
            EXPECT_GE(vert.position[1], 200 - 1e-3f);
            EXPECT_LE(vert.position[1], 240 + 1e-3f);
        }
    }
    // 144 degrees: three eighths, then a sliver from the bottom-right corner to where the sweep meets the
    // bottom edge, 20 * tan(36 degrees) right of the centre.
    float sliver = 0.5f * 20 * (20 - 20 * std::tan(0.2f * 3.14159265f));
    EXPECT_NEAR(Build(Square(OverlayQuad::Fill::Radial360, 0.4f)).Area(), 600 + sliver, 0.05f);
}

TEST(SpriteGeometry, RadialFillTurnsTheRequestedWay) {
    OverlayQuad cw = Square(OverlayQuad::Fill::Radial360, 0.25f);
    OverlayQuad ccw = cw;
    ccw.clockwise = false;
    auto [cx, cy] = Build(cw).Centroid();
    auto [ax, ay] = Build(ccw).Centroid();
    // A quarter clockwise from the top is the top-right quarter; counter-clockwise the top-left.
    EXPECT_NEAR(cx, 130, 1e-3);
    EXPECT_NEAR(cy, 230, 1e-3);
    EXPECT_NEAR(ax, 110, 1e-3);
    EXPECT_NEAR(ay, 230, 1e-3);
    // Texture coordinates follow positions: the centre of the rect samples the centre of the uv rect.
    Mesh2D m = Build(cw);
    EXPECT_FLOAT_EQ(m.v[0].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(m.v[0].uv[1], 0.5f);
    EXPECT_FLOAT_EQ(m.v[1].uv[1], 1.0f); // starts at the top edge
}

TEST(SpriteGeometry, HorizontalFillKeepsTheOriginSideAndCropsUvs) {
    struct Case {
        OverlayQuad::Origin origin;
        float amount;
        float x0, x1, u0, u1;
    };
    // uv rect 0.5..1 across, so cropping shows it maps proportionally rather than to 0..1.
    const Case cases[] = {
        {OverlayQuad::Origin::Left, 0.25f, 100, 110, 0.5f, 0.625f},
        {OverlayQuad::Origin::Right, 0.25f, 130, 140, 0.875f, 1.0f},
        {OverlayQuad::Origin::Left, 1.5f, 100, 140, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        OverlayQuad q = Square(OverlayQuad::Fill::Horizontal, c.amount);
        q.origin = c.origin;
        q.uv = {0.5f, 0, 0.5f, 1};
        Mesh2D m = Build(q);
        ASSERT_EQ(m.v.size(), 4u);
        float x0 = 1e9f, x1 = -1e9f, u0 = 1e9f, u1 = -1e9f;
        for (const auto& vert : m.v) {
            x0 = std::min(x0, vert.position[0]);
            x1 = std::max(x1, vert.position[0]);
            u0 = std::min(u0, vert.uv[0]);
            u1 = std::max(u1, vert.uv[0]);
        }
        EXPECT_FLOAT_EQ(x0, c.x0);
        EXPECT_FLOAT_EQ(x1, c.x1);
        EXPECT_FLOAT_EQ(u0, c.u0);
        EXPECT_FLOAT_EQ(u1, c.u1);
    }
    EXPECT_TRUE(Build(Square(OverlayQuad::Fill::Horizontal, 0)).i.empty());
    OverlayQuad empty = Square(OverlayQuad::Fill::None, 1);
    empty.rect.width = 0;
    EXPECT_TRUE(Build(empty).v.empty());
}

TEST(SpriteGeometry, RotationTurnsCounterClockwiseAboutTheCentre) {
    OverlayQuad q;
    q.rect = {0, 0, 40, 10}; // wide, centre (20, 5)
    q.rotation = 90;
    Mesh2D m = Build(q);
    // The bottom-left corner (0, 0) swings to (25, -15): now a tall rect, 10 wide and 40 high.
    EXPECT_NEAR(m.v[0].position[0], 25, 1e-4);
    EXPECT_NEAR(m.v[0].position[1], -15, 1e-4);
    EXPECT_FLOAT_EQ(m.v[0].uv[0], 0);
    EXPECT_NEAR(m.Area(), 400, 1e-3);
}

TEST(SpriteGeometry, LineRibbonHasItsWidthAndFacesTheCamera) {
    kw::LineItem line;
    line.points = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}};
    line.width = 0.1f;
    SpriteGeometry::Vertices v;
    SpriteGeometry::Indices idx;
    SpriteGeometry::AppendLine(line, {0, 0, 0}, {0, 0, 1}, true, v, idx);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(idx.size(), 12u);
    for (size_t p = 0; p < 3; ++p) {
        Vector3 l{v[2 * p].position[0], v[2 * p].position[1], v[2 * p].position[2]};
        Vector3 r{v[2 * p + 1].position[0], v[2 * p + 1].position[1], v[2 * p + 1].position[2]};
        // Seen along z the ribbon is flat towards the camera: both sides stay at the point's depth.
        EXPECT_FLOAT_EQ(l.z, 5);
        EXPECT_FLOAT_EQ(r.z, 5);
        Vector3 mid = (l + r) * 0.5f;
        EXPECT_NEAR(Vector3::Distance(mid, line.points[p]), 0, 1e-5);
        EXPECT_NEAR(Vector3::Distance(l, r), 0.1f, 1e-5) << "point " << p;
    }
    // One point or zero width makes no geometry.
    line.points.resize(1);
    SpriteGeometry::AppendLine(line, {0, 0, 0}, {0, 0, 1}, false, v, idx);
    EXPECT_EQ(v.size(), 6u);
}
