/*
 * Exercises kw::MeshData on a hand-made triangle and on shapes from MeshFactory. The tests cover
 * the message Validate returns, the reduced point set from ConvexPoints, the merging done by
 * Append and the rebuilding of normals. Each test makes its own meshes, so no state passes between
 * them. An empty string from Validate means a valid mesh, and the Append test insists on that
 * before it indexes into the merged arrays.
 */
#include "platform/render/MeshData.h"
#include "platform/render/MeshFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <tuple>

using kw::MeshData;
using kw::MeshFactory;
using kw::Vector3;

TEST(MeshData, ValidateNamesWhatIsWrong) {
    // Every case gets a fresh valid mesh with no optional streams, so a message can only come from
    // that case's own edit.
    auto triangle = [] {
        MeshData m;
        m.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        m.indices = {0, 1, 2};
        return m;
    };
    struct Case {
        const char* name;
        std::function<void(MeshData&)> breakIt;
        const char* expected; // substring of the message; empty means valid
    };
    const Case cases[] = {
        {"valid", [](MeshData&) {}, ""},
        {"no vertices", [](MeshData& m) { m.positions.clear(); }, "no vertices"},
        {"no indices", [](MeshData& m) { m.indices.clear(); }, "no indices"},
        {"partial triangle", [](MeshData& m) { m.indices.push_back(0); }, "not a multiple of 3"},
        {"index out of range", [](MeshData& m) { m.indices[2] = 3; }, "index 2 is 3, past the 3 vertices"},
        {"normals short",
         [](MeshData& m) {
             m.normals = {{0, 0, -1}};
         },
         "1 normals for 3 vertices"},
        {"uvs short",
         [](MeshData& m) {
             m.uvs = {{0, 0}, {1, 1}};
         },
         "2 uvs for 3 vertices"},
        {"colors long", [](MeshData& m) { m.colors.resize(4); }, "4 colors for 3 vertices"},
        {"nan position", [](MeshData& m) { m.positions[1].y = std::nanf(""); }, "position 1 is not finite"},
    };
    for (const Case& c : cases) {
        MeshData m = triangle();
        c.breakIt(m);
        std::string msg = m.Validate();
        // The valid case needs an exact compare: find("") succeeds on any string, so the substring
        // check would accept an unwanted message.
        if (*c.expected == 0) {
            EXPECT_EQ(msg, "") << c.name;
        } else {
            EXPECT_NE(msg.find(c.expected), std::string::npos) << c.name << ": " << msg;
        }
    }
}

TEST(MeshData, ConvexPointsAreDistinctMeshPointsSpanningTheBounds) {
    MeshData sphere = MeshFactory::Sphere();
    std::set<std::tuple<float, float, float>> all;
    for (Vector3 p : sphere.positions)
        all.insert({p.x, p.y, p.z});

    // A limit of 0 means no limit, so it expects all 362 distinct points instead of an upper
    // bound.
    for (size_t limit : {size_t{0}, size_t{12}, size_t{40}}) {
        SCOPED_TRACE(limit);
        std::vector<Vector3> pts = sphere.ConvexPoints(limit);
        if (limit > 0) {
            EXPECT_LE(pts.size(), limit);
        }
        // A sphere touches the six sides of its bounds at six separate points, so a smaller set
        // could not span them.
        EXPECT_GE(pts.size(), 6u);
        // Seams repeat positions: a 24 x 16 sphere has 24 * 15 + 2 distinct points.
        if (limit == 0) {
            EXPECT_EQ(pts.size(), 24u * 15 + 2);
        }
        // Keys are in steps of 0.0001, which catches near-duplicates that the exact compare
        // against the mesh points would treat as different.
        std::set<std::tuple<long, long, long>> seen;
        Vector3 lo = pts[0], hi = pts[0];
        for (Vector3 p : pts) {
            EXPECT_TRUE(all.count({p.x, p.y, p.z})) << "not a mesh point";
            EXPECT_TRUE(
                seen.insert({std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)}).second)
                << "repeated point";
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
        Vector3 mlo, mhi;
        sphere.Bounds(mlo, mhi);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(lo[a], mlo[a]);
            EXPECT_FLOAT_EQ(hi[a], mhi[a]);
        }
    }
}

TEST(MeshData, AppendTransformsAndFillsMissingStreams) {
    MeshData a = MeshFactory::Quad(); // has normals and uvs, no colours
    MeshData b;
    b.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    b.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    b.indices = {0, 1, 2};

    // Non-uniform scale: a normal along x must stay along x, not get stretched.
    kw::Matrix4x4 t = kw::Matrix4x4::TRS({5, 0, 0}, kw::Quaternion::Identity(), {2, 1, 1});
    MeshData quadX = MeshFactory::Quad();
    for (Vector3& n : quadX.normals)
        n = {1, 0, 0};

    a.Append(b, t);
    a.Append(quadX, t);
    ASSERT_EQ(a.Validate(), "");
    // The quad's 4 vertices, then b's 3, then quadX's 4 give 11; triangles are 2 + 1 + 2. Vertices
    // 4 to 6 are therefore b's and 7 to 10 are quadX's.
    EXPECT_EQ(a.VertexCount(), 11u);
    EXPECT_EQ(a.TriangleCount(), 5u);
    // The last point of b, (1, 0, 0), is scaled to x = 2 and then moved by 5.
    EXPECT_EQ(a.positions[6], (Vector3{7, 0, 0}));
    // Indices 0 to 5 belong to the first quad, so this is b's index 0 shifted by the 4 vertices
    // before it.
    EXPECT_EQ(a.indices[6], 4u);
    EXPECT_EQ(a.colors[0], kw::Color::White());
    EXPECT_EQ(a.colors[6], (kw::Color{0, 0, 1}));
    EXPECT_EQ(a.normals[8], (Vector3{1, 0, 0}));
}

TEST(MeshData, RecalculateNormalsOfAClosedBoxPointOutward) {
    MeshData box = MeshFactory::Box();
    // Copied first because RecalculateNormals overwrites the stream. Between unit vectors a dot
    // product of 1 means the same direction; a flipped normal would give -1.
    std::vector<Vector3> expected = box.normals;
    box.RecalculateNormals();
    ASSERT_EQ(box.normals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(Vector3::Dot(box.normals[i], expected[i]), 1, 1e-5);
}
