// The pressed looks of the pieces: what the press gives a piece must still be a sound mesh and must read
// as pressed, lower and wider than the piece it came from.
#include "platform/render/MeshFactory.h"
#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kw::MeshData;
using kw::MeshFactory;
using kw::Vector3;

namespace {

Vector3 Extent(const MeshData& m) {
    Vector3 lo, hi;
    m.Bounds(lo, hi);
    return hi - lo;
}

} // namespace

TEST(PressedMesh, EveryPieceComesOutLowerWiderAndStillFacingOutward) {
    const std::pair<const char*, MeshData> pieces[] = {
        {"Popcorn", MeshFactory::Popcorn(7)},
        {"Gem", MeshFactory::Gem()},
        {"Coin", MeshFactory::Coin()},
        {"Ball", MeshFactory::Ball()},
    };
    for (const auto& [name, plain] : pieces) {
        SCOPED_TRACE(name);
        MeshData pressed;
        ASSERT_TRUE(MeshFactory::PressedPiece(name, pressed));
        ASSERT_EQ(pressed.Validate(), "");
        EXPECT_GT(pressed.SignedVolume(), 0) << "faces still point out";
        const Vector3 before = Extent(plain), after = Extent(pressed);
        EXPECT_LT(after.y, before.y * 0.6f);
        EXPECT_GT(std::max(after.x, after.z), std::max(before.x, before.z) * 1.25f);
        // Small enough to pass where the piece passed.
        EXPECT_LT(std::max(after.x, after.z), MeshFactory::PIECE_SIZE * 1.6f);
        for (size_t t = 0; t + 2 < pressed.indices.size(); t += 3) {
            const uint32_t a = pressed.indices[t], b = pressed.indices[t + 1], c = pressed.indices[t + 2];
            const Vector3 face = Vector3::Cross(pressed.positions[b] - pressed.positions[a],
                                                pressed.positions[c] - pressed.positions[a]);
            const Vector3 avg = pressed.normals[a] + pressed.normals[b] + pressed.normals[c];
            ASSERT_GT(Vector3::Dot(face, avg), 0) << "triangle " << t / 3 << " lit from inside";
        }
        for (Vector3 n : pressed.normals)
            ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f);
    }
}

TEST(PressedMesh, AFlatFacetKeepsANormalSquareToItAfterThePress) {
    // The gem is flat shaded: a facet's three normals are its face normal, and must stay so when the
    // press stretches it (normals scaled like positions would tilt).
    MeshData pressed;
    ASSERT_TRUE(MeshFactory::PressedPiece("Gem", pressed));
    for (size_t t = 0; t + 2 < pressed.indices.size(); t += 3) {
        const uint32_t a = pressed.indices[t], b = pressed.indices[t + 1], c = pressed.indices[t + 2];
        const Vector3 face = Vector3::Cross(pressed.positions[b] - pressed.positions[a],
                                            pressed.positions[c] - pressed.positions[a])
                                 .Normalized();
        for (uint32_t v : {a, b, c})
            ASSERT_GT(Vector3::Dot(face, pressed.normals[v]), 0.9999f) << "triangle " << t / 3;
    }
}

TEST(PressedMesh, TheRenderersMeshNamesReachThePressedLooks) {
    struct Case {
        std::string name;
        bool known;
    };
    const Case cases[] = {{"Popcorn_Pressed", true}, {"Gem_Pressed", true},  {"Coin_Pressed", true},
                          {"Ball_Pressed", true},    {"Box_Pressed", false}, {"_Pressed", false},
                          {"Pressed", false},        {"Coin_pressed", false}};
    for (const Case& c : cases) {
        std::vector<Vector3> vertices;
        std::vector<uint32_t> indices;
        EXPECT_EQ(kw::RenderSystem::MeshGeometry(c.name, vertices, indices), c.known) << c.name;
        EXPECT_EQ(!vertices.empty(), c.known) << c.name;
    }
}
