/*
 * Checks the geometry MeshFactory generates: closed surfaces, outward winding, size, volume,
 * normals and uvs. The helpers at the top reduce a whole mesh to one comparable value, and the
 * tests run tables of shapes through them. Validate is checked ahead of the helpers because they
 * index positions and normals straight from the index list. Popcorn, the gem and the flat shapes
 * have further tests for traits the shared checks do not cover.
 */
#include "platform/render/MeshFactory.h"

#include "platform/engine/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

using kw::MeshData;
using kw::MeshFactory;
using kw::Vector3;

namespace {

using PointKey = std::tuple<long, long, long>;
// Rounds a point to steps of 0.00001 so that vertices duplicated for seams or separate normals
// compare equal; x = 0.5 becomes 50000. Without this welding, each seam would look like an open
// border.
PointKey Key(Vector3 p) {
    return {std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5)};
}

// Counts directed edges between welded positions. A closed surface wound consistently uses each
// directed edge exactly once and its reverse exactly once; returns the first offending edge, if any.
std::string ClosedAndConsistent(const MeshData& m) {
    std::map<std::pair<PointKey, PointKey>, int> directed;
    // Writing the bound as t + 2 < size keeps it right for an empty index list, where size - 2
    // would wrap around, and leaves out an incomplete last triangle.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            // The modulo closes the loop, giving edges 0-1, 1-2 and 2-0.
            PointKey a = Key(m.positions[m.indices[t + e]]), b = Key(m.positions[m.indices[t + (e + 1) % 3]]);
            // Corners that weld together would make an edge that is its own reverse, so this is
            // reported by triangle number instead of being counted.
            if (a == b) return "degenerate triangle " + std::to_string(t / 3);
            ++directed[{a, b}];
        }
    // An open border shows as 1 forward and 0 back. Two neighbours wound in opposite senses run
    // along their shared edge the same way, which shows as 2 forward and 0 back.
    for (const auto& [edge, count] : directed) {
        auto reverse = directed.find({edge.second, edge.first});
        int back = reverse == directed.end() ? 0 : reverse->second;
        if (count != 1 || back != 1)
            return "edge used " + std::to_string(count) + " times forward, " + std::to_string(back) + " back";
    }
    // Empty means no offending edge. A mesh without triangles also ends here, which is why callers
    // check Validate as well.
    return {};
}

Vector3 Extent(const MeshData& m) {
    Vector3 lo, hi;
    m.Bounds(lo, hi);
    return hi - lo;
}

// Every triangle's winding normal should agree with the normals its vertices carry.
int TrianglesFacingAgainstNormals(const MeshData& m) {
    int bad = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // Left unnormalised, since only the sign of the dot product below matters.
        Vector3 face = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        Vector3 avg = m.normals[a] + m.normals[b] + m.normals[c];
        // A triangle with no area has a zero cross product and counts as bad too. The mesh must
        // carry one normal per vertex.
        if (Vector3::Dot(face, avg) <= 0) ++bad;
    }
    return bad;
}

// One row of the solids table: the shape to build, its exact extent, and the volume the smooth
// shape would have.
struct SolidCase {
    const char* name;
    std::function<MeshData()> make;
    Vector3 extent;
    float volume;    // of the ideal solid
    float tolerance; // relative; tessellation makes round solids a little smaller
};

const float PI = kw::Mathf::PI;
const float PIECE = MeshFactory::PIECE_SIZE;

} // namespace

TEST(MeshFactory, ClosedSolidsHaveTheirSizeVolumeAndOutwardFaces) {
    // Volumes follow from the extents. The capsule is a cylinder of radius 0.5 and height 1 plus
    // two half spheres, PI / 4 + PI / 6. Each coin bevel removes a right triangle of area 0.008 *
    // 0.008 / 2 swept round the rim at the radius of its centroid, 0.15 - 0.008 / 3.
    const SolidCase cases[] = {
        {"box", MeshFactory::Box, {1, 1, 1}, 1.0f, 1e-4f},
        {"sphere", [] { return MeshFactory::Sphere(); }, {1, 1, 1}, PI / 6, 0.04f},
        {"cylinder", [] { return MeshFactory::Cylinder(); }, {1, 2, 1}, PI * 0.25f * 2, 0.02f},
        {"capsule", [] { return MeshFactory::Capsule(); }, {1, 2, 1}, PI * 0.25f + PI / 6, 0.03f},
        {"ball", MeshFactory::Ball, {PIECE, PIECE, PIECE}, PI * PIECE * PIECE * PIECE / 6, 0.04f},
        // A disc of radius 0.15 and thickness 0.044, less two 0.004 deep recesses of radius 0.12 and two
        // rim bevels of 0.008.
        {"coin",
         [] { return MeshFactory::Coin(); },
         {PIECE, 0.044f, PIECE},
         PI * 0.15f * 0.15f * 0.044f - 2 * PI * 0.12f * 0.12f * 0.004f -
             2 * 2 * PI * (0.15f - 0.008f / 3) * 0.008f * 0.008f / 2,
         0.01f},
    };
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m = c.make();
        EXPECT_EQ(m.Validate(), "");
        EXPECT_EQ(ClosedAndConsistent(m), "");
        EXPECT_EQ(TrianglesFacingAgainstNormals(m), 0);
        Vector3 e = Extent(m);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(e[a], c.extent[a], 1e-4f) << "axis " << a;
        float v = m.SignedVolume();
        // The range is lopsided because flat facets cut inside a round solid. The sphere, ideally
        // 0.5236, may fall to about 0.5027 but may exceed the ideal only by rounding. Inward
        // winding would turn the signed volume negative and fail here.
        EXPECT_GT(v, c.volume * (1 - c.tolerance));
        EXPECT_LE(v, c.volume * (1 + 1e-4f));
        for (Vector3 n : m.normals)
            ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f);
        // Validate accepts a mesh with no uvs at all, so their presence needs its own check.
        EXPECT_EQ(m.uvs.size(), m.positions.size());
    }
}

TEST(MeshFactory, PiecesAreClosedAboutPieceSizeAndCentred) {
    const std::pair<const char*, std::function<MeshData()>> pieces[] = {
        {"popcorn 0", [] { return MeshFactory::Popcorn(0); }},
        {"popcorn 7", [] { return MeshFactory::Popcorn(7); }},
        {"popcorn 12345", [] { return MeshFactory::Popcorn(12345); }},
        {"gem", [] { return MeshFactory::Gem(); }},
        {"coin", [] { return MeshFactory::Coin(); }},
        {"ball", MeshFactory::Ball},
    };
    for (const auto& [name, make] : pieces) {
        SCOPED_TRACE(name);
        MeshData m = make();
        // Stops this test on a bad mesh, since the helpers below would read out of range with a
        // bad index.
        ASSERT_EQ(m.Validate(), "");
        EXPECT_EQ(ClosedAndConsistent(m), "");
        EXPECT_EQ(TrianglesFacingAgainstNormals(m), 0);
        EXPECT_GT(m.SignedVolume(), 0);
        Vector3 lo, hi;
        m.Bounds(lo, hi);
        Vector3 e = hi - lo;
        float largest = std::max({e.x, e.y, e.z});
        // The tolerance is looser than for the solids above, as the lumpy and cut shapes need only
        // come close to the piece size.
        EXPECT_NEAR(largest, PIECE, 0.02f);
        // Centred so a physics body and the mesh share an origin.
        Vector3 mid = (lo + hi) * 0.5f;
        EXPECT_LT(mid.Magnitude(), 0.01f);
        // Small enough for a thousand pieces on screen.
        EXPECT_LT(m.TriangleCount(), 2000u);
    }
}

TEST(MeshFactory, PopcornIsLumpyAndDeterministicPerSeed) {
    MeshData a = MeshFactory::Popcorn(3), again = MeshFactory::Popcorn(3), other = MeshFactory::Popcorn(4);
    ASSERT_EQ(a.positions.size(), again.positions.size());
    EXPECT_EQ(a.positions, again.positions);
    EXPECT_EQ(a.colors.size(), a.positions.size());
    // Equal counts across seeds mean the inequality below is about where the points lie, not about
    // how many there are.
    ASSERT_EQ(a.positions.size(), other.positions.size());
    EXPECT_NE(a.positions, other.positions);

    // Merged blobs: distance from the centre varies a lot, unlike a sphere.
    float lo = 1e9f, hi = 0;
    for (Vector3 p : a.positions) {
        lo = std::min(lo, p.Magnitude());
        hi = std::max(hi, p.Magnitude());
    }
    // On a sphere about the origin the nearest and farthest points would be almost equally far
    // out; here the nearest must be under 80% of the farthest.
    EXPECT_LT(lo, hi * 0.8f);
}

// Flat shading means all three corners carry their triangle's own normal, so faces at an angle
// cannot share vertices along their edge. A dot product of 1 with the unit face normal proves it
// corner by corner.
TEST(MeshFactory, GemIsFlatShaded) {
    MeshData m = MeshFactory::Gem();
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        Vector3 face =
            Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]).Normalized();
        for (uint32_t i : {a, b, c})
            ASSERT_NEAR(Vector3::Dot(m.normals[i], face), 1.0f, 1e-4f) << "triangle " << t / 3;
    }
    // Wider than tall, with a point at the bottom, like a cut stone lying on its pavilion.
    Vector3 e = Extent(m);
    EXPECT_GT(e.x, e.y);
}

TEST(MeshFactory, FlatPrimitivesFaceTheirWay) {
    struct Case {
        const char* name;
        MeshData mesh;
        Vector3 normal, extent;
        size_t triangles;
    };
    // The plane's 200 triangles match a 10 by 10 grid with two per cell. The zero in each extent
    // is the axis of the normal, so the extent check also proves the shape flat.
    const Case cases[] = {
        {"plane", MeshFactory::Plane(), Vector3::Up(), {10, 0, 10}, 200},
        {"quad", MeshFactory::Quad(), Vector3::Back(), {1, 1, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData& m = c.mesh;
        ASSERT_EQ(m.Validate(), "");
        EXPECT_EQ(m.TriangleCount(), c.triangles);
        Vector3 e = Extent(m);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(e[a], c.extent[a], 1e-5f);
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vector3 p0 = m.positions[m.indices[t]], p1 = m.positions[m.indices[t + 1]],
                    p2 = m.positions[m.indices[t + 2]];
            // Tests the winding separately from the stored normals, because either could be wrong
            // while the other is right.
            EXPECT_GT(Vector3::Dot(Vector3::Cross(p1 - p0, p2 - p0), c.normal), 0) << "triangle " << t / 3;
        }
        for (Vector3 n : m.normals)
            EXPECT_EQ(n, c.normal);
    }
    // The quad's uv origin is its bottom-left corner as seen by a camera looking along +z.
    MeshData q = MeshFactory::Quad();
    // The quad spans -0.5 to 0.5, so adding 0.5 takes corner (-0.5, -0.5) to uv (0, 0) and (0.5,
    // 0.5) to (1, 1).
    for (size_t i = 0; i < q.positions.size(); ++i) {
        EXPECT_FLOAT_EQ(q.uvs[i].x, q.positions[i].x + 0.5f);
        EXPECT_FLOAT_EQ(q.uvs[i].y, q.positions[i].y + 0.5f);
    }
}
