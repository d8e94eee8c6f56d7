// The shadow map's fit on the CPU: what it covers, which batches cast, and that its texel grid holds still.
#include "platform/render/CameraMath.h"
#include "platform/render/FrameCompiler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kw;

namespace {

class ShadowCompile : public ::testing::Test {
  protected:
    void SetUp() override {
        frame.width = 540;
        frame.height = 960;
        frame.light.direction = {-0.38f, -0.74f, 0.55f};
        CameraView cam;
        cam.position = {0, 7.6f, -17.5f};
        cam.rotation = Quaternion::Euler(6, 0, 0);
        cam.farClip = 200;
        frame.cameras.push_back(cam);
    }
    static MeshDrawItem Item(uint32_t mesh, Vector3 pos, bool lit = true, bool transparent = false) {
        Material m;
        m.lit = lit;
        m.transparent = transparent;
        return {MeshHandle{mesh}, m, Matrix4x4::TRS(pos, Quaternion::Identity(), Vector3::One())};
    }
    void Compile() {
        compiler.Compile(
            frame, [](MeshHandle) -> std::optional<uint32_t> { return 12; }, out);
    }
    Vector3 InMap(Vector3 world) const {
        const Matrix4x4 m = out.shadow.projection * out.shadow.view;
        return m.MultiplyPoint(world);
    }

    RenderFrame frame;
    FrameCompiler compiler;
    CompiledFrame out;
};

} // namespace

TEST_F(ShadowCompile, TheMapCoversWhatTheCameraSeesAndCastersTowardTheLight) {
    auto& meshes = frame.cameras[0].meshes;
    meshes = {Item(1, {0, 5, 0}), Item(2, {3, 2, 1}), Item(1, {-2, 8, 0})};
    // High above and out of the view, between the sun and the machine: it still throws its shadow in.
    meshes.push_back(Item(2, Vector3{0, 6, 0} - frame.light.direction.Normalized() * 30));
    Compile();
    ASSERT_TRUE(out.shadow.on);
    const float aspect = 540.0f / 960.0f;
    for (float depth : {1.0f, 17.5f, 29.0f})
        for (float vx : {0.0f, 0.5f, 1.0f})
            for (float vy : {0.0f, 0.5f, 1.0f}) {
                Vector3 p =
                    InMap(CameraMath::ViewportToWorldPoint(frame.cameras[0], aspect, {vx, vy, depth}));
                EXPECT_LT(std::fabs(p.x), 1.0f) << vx << "," << vy << " at " << depth;
                EXPECT_LT(std::fabs(p.y), 1.0f) << vx << "," << vy << " at " << depth;
                EXPECT_LT(std::fabs(p.z), 1.0f) << vx << "," << vy << " at " << depth;
            }
    EXPECT_GT(InMap(meshes.back().model.MultiplyPoint({0, 0, 0})).z, -1.0f);
    // Nearer the light is smaller map depth, so the high caster wins the depth test.
    EXPECT_LT(InMap(meshes.back().model.MultiplyPoint({0, 0, 0})).z, InMap({0, 5, 0}).z);
    // A 30-unit slice keeps texels small beside a piece (0.3 units across).
    EXPECT_LT(out.shadow.texelSize, 0.05f);
    EXPECT_GT(out.shadow.texelSize, 0.0f);
}

TEST_F(ShadowCompile, OnlyLitOpaqueBatchesCastAndTheirDrawsAreCountedApart) {
    struct Case {
        const char* name;
        bool shadows;
        std::vector<MeshDrawItem> items;
        bool on;
        uint32_t drawCalls, shadowDrawCalls;
    };
    const Case cases[] = {
        {"lit, unlit and glass",
         true,
         {Item(1, {}), Item(1, {1, 0, 0}), Item(2, {}, false), Item(3, {}, true, true)},
         true,
         2, // lit and unlit baked together, the glass
         1},
        // Small batches of one look bake into one draw, in the depth pass too.
        {"two lit meshes", true, {Item(1, {}), Item(2, {})}, true, 1, 1},
        {"shadows off", false, {Item(1, {}), Item(2, {})}, false, 1, 0},
        {"nothing lit", true, {Item(2, {}, false), Item(3, {}, true, true)}, false, 2, 0},
    };
    for (const Case& c : cases) {
        frame.light.shadows = c.shadows;
        frame.cameras[0].meshes = c.items;
        Compile();
        EXPECT_EQ(out.shadow.on, c.on) << c.name;
        EXPECT_EQ(out.stats.drawCalls, c.drawCalls) << c.name;
        EXPECT_EQ(out.stats.shadowDrawCalls, c.shadowDrawCalls) << c.name;
        if (!c.on) continue;
        const auto& cam = out.cameras[0];
        EXPECT_EQ(out.shadow.casters.first, cam.opaque.first) << c.name;
        EXPECT_EQ(out.shadow.casters.count, cam.opaque.count) << c.name;
    }
}

TEST_F(ShadowCompile, TheCameraWithTheMostLitMeshesIsTheOneFitted) {
    CameraView side = frame.cameras[0];
    side.position = {80, 7.6f, -17.5f};
    side.depth = 1;
    frame.cameras[0].meshes = {Item(1, {})};
    side.meshes = {Item(1, {80, 5, 0}), Item(1, {81, 5, 0}), Item(2, {79, 5, 0}, false),
                   Item(2, {79, 4, 0}, false)};
    frame.cameras.push_back(side);
    Compile();
    ASSERT_TRUE(out.shadow.on);
    EXPECT_EQ(out.shadow.casters.first, out.cameras[1].opaque.first);
    EXPECT_LT(std::fabs(InMap({80, 5, 0}).x), 1.0f);
    EXPECT_GT(std::fabs(InMap({0, 5, 0}).x), 1.0f); // the other machine is far off this map
}

// A camera that moves a little must not slide the map by part of a texel, or every shadow edge crawls.
TEST_F(ShadowCompile, SmallCameraMovesKeepTheTexelGrid) {
    frame.cameras[0].meshes = {Item(1, {0, 5, 0})};
    const Vector3 probe{1.234f, 4.321f, 0.5f};
    auto texel = [&](float shift) {
        frame.cameras[0].position = Vector3{0, 7.6f, -17.5f} + Vector3{shift, shift * 0.5f, 0};
        Compile();
        Vector3 p = InMap(probe);
        const float size = CompiledFrame::Shadow::MAP_SIZE;
        return std::pair<float, float>{(p.x * 0.5f + 0.5f) * size, (p.y * 0.5f + 0.5f) * size};
    };
    const auto [x0, y0] = texel(0);
    for (float shift : {0.013f, 0.07f, 0.31f}) {
        const auto [x, y] = texel(shift);
        EXPECT_NEAR(x - x0, std::round(x - x0), 0.02f) << shift;
        EXPECT_NEAR(y - y0, std::round(y - y0), 0.02f) << shift;
    }
}
