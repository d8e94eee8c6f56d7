/*
 * Drives NullRenderer with hand-built frames and inspects what it compiled, with no picture needed
 * beyond the camera clears. A test fills the fixture's frame, calls Render, then reads Stats for
 * the totals and LastFrame for the batches, whose first and count fields index the shared instance
 * and batch arrays. The tests pin down batching, draw order, the skipping of unknown meshes,
 * camera order and the refusal of bad resources. Errors go through a log handler that the fixture
 * installs for each test and removes afterwards.
 */
#include "platform/render/NullRenderer.h"

#include "platform/engine/Log.h"
#include "platform/render/MeshFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kw::CameraView;
using kw::Color;
using kw::CompiledFrame;
using kw::Material;
using kw::Matrix4x4;
using kw::MeshDrawItem;
using kw::MeshFactory;
using kw::MeshHandle;
using kw::NullRenderer;
using kw::OverlayQuad;
using kw::Quaternion;
using kw::RenderFrame;
using kw::TextureHandle;
using kw::Vector3;

namespace {

// Keeps messages of level Error and above as "tag: message" and drops the rest, so tests can count
// refusals and read their reasons.
class CapturingLog : public kw::LogHandler {
  public:
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view) override {
        // The views are copied into an owned string because the list is read long after the call
        // that logged.
        if (level >= kw::LogLevel::Error) errors.emplace_back(std::string(tag) + ": " + std::string(message));
    }
    std::vector<std::string> errors;
};

// Gives each test a new renderer holding a box and a ball, a 540 x 960 frame with one default
// camera, and a log that starts empty.
class NullRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _log = std::make_shared<CapturingLog>();
        // The handler is global to the process. TearDown puts the previous one back, or later
        // tests would go on logging into this fixture's list.
        _previous = kw::Log::SetHandler(_log);
        box = renderer.CreateMesh(MeshFactory::Box());
        ball = renderer.CreateMesh(MeshFactory::Ball());
        ASSERT_TRUE(box && ball);
        frame.width = 540;
        frame.height = 960;
        frame.cameras.emplace_back();
    }
    void TearDown() override { kw::Log::SetHandler(_previous); }

    const std::vector<std::string>& Errors() const { return _log->errors; }
    // Refers to the first element of frame.cameras, so that list must not be empty, and a
    // reference kept from here does not survive replacing it.
    CameraView& Cam() { return frame.cameras[0]; }
    // No rotation and unit scale, so model[12] to model[14] hold exactly the position and tests
    // can use it to recognise an item.
    static MeshDrawItem Item(MeshHandle mesh, Material mat, Vector3 pos) {
        return {mesh, mat, Matrix4x4::TRS(pos, Quaternion::Identity(), Vector3::One())};
    }
    const CompiledFrame& Compiled() const { return renderer.LastFrame(); }

    NullRenderer renderer;
    MeshHandle box, ball;
    RenderFrame frame;

  private:
    std::shared_ptr<CapturingLog> _log;
    std::shared_ptr<kw::LogHandler> _previous;
};

const uint32_t BOX_TRIS = 12;
// Taken from the factory so the triangle totals still hold if the ball's tessellation changes.
const uint32_t BALL_TRIS = static_cast<uint32_t>(MeshFactory::Ball().TriangleCount());

} // namespace

TEST_F(NullRendererTest, AThousandPiecesOfTwoMaterialsAreTwoInstancedDraws) {
    Material gold, glass;
    gold.baseColor = {1, 0.8f, 0.2f};
    glass.baseColor = {0.5f, 0.9f, 1};
    glass.lit = false;
    // Even items are gold boxes and odd ones glass balls. Item i carries its own number as x = i
    // and green = i / 1000, which lets the checks below trace each instance back to its item.
    for (int i = 0; i < 1000; ++i) {
        Material m = i % 2 ? glass : gold;
        m.baseColor.g = static_cast<float>(i) / 1000; // colour is per instance, it must not split batches
        Cam().meshes.push_back(Item(i % 2 ? ball : box, m, {static_cast<float>(i), 0, 0}));
    }
    renderer.Render(frame);
    EXPECT_EQ(renderer.Stats().drawCalls, 2u);
    EXPECT_EQ(renderer.Stats().instances, 1000u);
    EXPECT_EQ(renderer.Stats().triangles, 500 * BOX_TRIS + 500 * BALL_TRIS);

    // Each batch holds its items' own matrices and colours, in submission order.
    const auto& f = Compiled();
    ASSERT_EQ(f.meshBatches.size(), 2u);
    for (int b = 0; b < 2; ++b) {
        const auto& batch = f.meshBatches[b];
        EXPECT_EQ(batch.mesh, b ? ball : box);
        EXPECT_EQ(batch.lit, b == 0);
        ASSERT_EQ(batch.instanceCount, 500u);
        for (uint32_t k = 0; k < batch.instanceCount; ++k) {
            const auto& inst = f.instances[batch.firstInstance + k];
            // Instance k of batch b must be item 2k + b: instance 3 of the ball batch is item 7,
            // at x = 7 with green 0.007.
            int item = static_cast<int>(2 * k) + b;
            ASSERT_FLOAT_EQ(inst.model[12], static_cast<float>(item));
            ASSERT_FLOAT_EQ(inst.color[1], static_cast<float>(item) / 1000);
        }
    }
}

// Lighting splits instanced batches, but small batches lit and unlit bake into one draw.
TEST_F(NullRendererTest, TextureSplitsBatchesColourEmissionAndLightingDoNot) {
    // The temporary vector lives only until the end of this statement, so its pointer is good for
    // this call alone.
    TextureHandle tex = renderer.CreateTexture(1, 1, std::vector<uint8_t>{255, 255, 255, 255}.data());
    struct Case {
        const char* name;
        Material second;
        uint32_t drawCalls;
    };
    Material base;
    Material red = base, glow = base, textured = base, unlit = base;
    red.baseColor = {1, 0, 0};
    glow.emission = {0.5f, 0.5f, 0};
    textured.texture = tex;
    unlit.lit = false;
    const Case cases[] = {{"same", base, 1},
                          {"colour", red, 1},
                          {"emission", glow, 1},
                          {"texture", textured, 2},
                          {"unlit", unlit, 1}};
    for (const Case& c : cases) {
        // The differing item sits between two base ones. The textured case still expects 2 draws,
        // not 3, so the outer pair must be joined across it.
        Cam().meshes = {Item(box, base, {}), Item(box, c.second, {}), Item(box, base, {})};
        renderer.Render(frame);
        EXPECT_EQ(renderer.Stats().drawCalls, c.drawCalls) << c.name;
        // Items baked into a shared draw still count as instances.
        EXPECT_EQ(renderer.Stats().instances, 3u) << c.name;
    }
}

TEST_F(NullRendererTest, TransparentItemsDrawBackToFrontAfterOpaque) {
    Material clear, clearTextured;
    clear.transparent = clearTextured.transparent = true;
    clearTextured.texture = renderer.CreateTexture(1, 1, std::vector<uint8_t>{255, 255, 255, 255}.data());
    // With the camera at z = -10 looking along +z, depth is z + 10, so the box at z = 20 has depth
    // 30.
    Cam().position = {0, 0, -10};
    // Depths along the view: 30, 20, 15, 25. Sorted they are box, box, ball, box: the neighbouring boxes
    // share a draw, the last box cannot join them without breaking the order, nor be baked with the
    // textured ball.
    Cam().meshes = {Item(box, clear, {0, 0, 20}), Item(ball, clearTextured, {0, 0, 10}),
                    Item(box, {}, {0, 0, 0}), Item(box, clear, {3, 0, 5}), Item(box, clear, {0, 0, 15})};
    renderer.Render(frame);
    const auto& f = Compiled();
    ASSERT_EQ(f.cameras.size(), 1u);
    const auto& cam = f.cameras[0];
    EXPECT_EQ(cam.opaque.count, 1u);
    ASSERT_EQ(cam.transparent.count, 3u);
    // Opaque batches must come first, so that transparent surfaces blend over what is already
    // drawn.
    EXPECT_LT(cam.opaque.first, cam.transparent.first);
    // Gathers the z of each transparent instance in the order it would be drawn, across batch
    // borders.
    std::vector<float> zs;
    for (uint32_t b = cam.transparent.first; b < cam.transparent.first + cam.transparent.count; ++b) {
        const auto& batch = f.meshBatches[b];
        EXPECT_TRUE(batch.transparent);
        for (uint32_t k = 0; k < batch.instanceCount; ++k)
            zs.push_back(f.instances[batch.firstInstance + k].model[14]);
    }
    EXPECT_EQ(zs, (std::vector<float>{20, 15, 10, 5}));
    // The boxes at z = 20 and z = 15 share the first draw. The ball and the last box take one
    // each, which with the opaque box makes 4.
    EXPECT_EQ(f.meshBatches[cam.transparent.first].instanceCount, 2u);
    EXPECT_EQ(renderer.Stats().drawCalls, 4u);
}

TEST_F(NullRendererTest, UnknownMeshesAreSkippedAndCounted) {
    // Destroying a mesh that did exist gives a stale handle, a different case from the default
    // handle used below.
    MeshHandle gone = renderer.CreateMesh(MeshFactory::Quad());
    renderer.DestroyMesh(gone);
    Material clear;
    clear.transparent = true;
    Cam().meshes = {Item(gone, {}, {}), Item(box, {}, {}), Item(MeshHandle{}, {}, {}), Item(gone, clear, {})};
    renderer.Render(frame);
    // Counts the destroyed mesh drawn opaque, the default handle, and the destroyed mesh drawn
    // transparent, so both the opaque and the transparent path have to skip. Only the box is left
    // to draw.
    EXPECT_EQ(renderer.Stats().skippedItems, 3u);
    EXPECT_EQ(renderer.Stats().instances, 1u);
    EXPECT_EQ(renderer.Stats().drawCalls, 1u);
    // The two meshes made in SetUp remain.
    EXPECT_EQ(renderer.MeshCount(), 2u);
}

TEST_F(NullRendererTest, CamerasDrawByDepthAndClearTheirViewports) {
    // Listed out of order: depth 1 (bottom half, red) must draw over depth 0 (full, blue).
    CameraView full, bottom, overlayCam, empty;
    full.background = {0, 0, 1};
    bottom.depth = 1;
    // Viewport y runs up from the bottom while image rows run down from the top, so this half
    // covers rows 2 and 3 of the 4.
    bottom.viewport = {0, 0, 1, 0.5f};
    bottom.background = {1, 0, 0};
    overlayCam.depth = 1; // same depth as bottom, listed later: stays after it
    overlayCam.clear = CameraView::Clear::DepthOnly;
    overlayCam.background = {0, 1, 0};
    empty.viewport = {0.5f, 0.5f, 0, 0}; // nothing to draw into
    frame.cameras = {bottom, overlayCam, full, empty};
    frame.width = 4;
    frame.height = 4;
    renderer.Render(frame);
    const auto& f = Compiled();
    // The camera with the zero-sized viewport is dropped, leaving three of the four.
    ASSERT_EQ(f.cameras.size(), 3u);
    EXPECT_EQ(f.cameras[0].background, full.background);
    EXPECT_EQ(f.cameras[1].background, bottom.background);
    EXPECT_EQ(f.cameras[2].clear, CameraView::Clear::DepthOnly);

    kw::Image img;
    ASSERT_TRUE(renderer.ReadPixels(img));
    ASSERT_EQ(img.width, 4);
    ASSERT_EQ(img.height, 4);
    // Row 0 is the top: blue above, red in the bottom half; the depth-only camera leaves no green.
    EXPECT_EQ(img.Pixel(0, 0)[2], 255);
    EXPECT_EQ(img.Pixel(3, 1)[0], 0);
    EXPECT_EQ(img.Pixel(0, 3)[0], 255);
    EXPECT_EQ(img.Pixel(2, 2)[2], 0);
    // Starting at 1 and stepping by 4 visits the green byte of every RGBA pixel. Only the
    // depth-only camera has a green background, so any green would mean it had cleared colour.
    for (size_t i = 1; i < img.rgba.size(); i += 4)
        ASSERT_EQ(img.rgba[i], 0);
}

TEST_F(NullRendererTest, SpritesBatchByTextureInTheirOrder) {
    std::vector<uint8_t> px(4, 255);
    TextureHandle a = renderer.CreateTexture(1, 1, px.data()), b = renderer.CreateTexture(1, 1, px.data());
    // A strip of three points makes two segments and one of two points makes one. Each segment is
    // a quad of 6 indices, so the single line batch holds 18.
    Cam().lines = {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {{{0, 0, 0}, {0, 1, 0}}}};
    kw::WorldQuad qa, qb, qc;
    qa.texture = a;
    qa.sortingOrder = 2;
    qb.texture = b;
    qb.sortingOrder = 1;
    qc.texture = a;
    qc.sortingOrder = 2;
    Cam().worldQuads = {qa, qb, qc}; // sorted to b, a, a: two draws
    kw::ParticleBurst burst;
    // Two bursts of 30 points should merge into one batch of 60.
    burst.points.resize(30);
    Cam().particles = {burst, burst};

    OverlayQuad solid, icon;
    solid.rect = icon.rect = {0, 0, 10, 10};
    icon.texture = a;
    // Overlay quads keep their order, so the last solid cannot join the first two across the icon,
    // leaving three batches.
    frame.overlay = {solid, solid, icon, solid};
    renderer.Render(frame);

    const auto& f = Compiled();
    const auto& cam = f.cameras[0];
    ASSERT_EQ(cam.lines.count, 1u);
    EXPECT_EQ(f.spriteBatches[cam.lines.first].indexCount, (2u + 1u) * 6);
    ASSERT_EQ(cam.worldQuads.count, 2u);
    EXPECT_EQ(f.spriteBatches[cam.worldQuads.first].texture, b);
    EXPECT_EQ(f.spriteBatches[cam.worldQuads.first + 1].texture, a);
    EXPECT_EQ(f.spriteBatches[cam.worldQuads.first + 1].indexCount, 12u);
    ASSERT_EQ(cam.particles.count, 1u);
    EXPECT_EQ(f.particleBatches[cam.particles.first].count, 60u);
    ASSERT_EQ(f.overlay.count, 3u);
    std::vector<uint32_t> textures;
    for (uint32_t i = 0; i < f.overlay.count; ++i)
        textures.push_back(f.spriteBatches[f.overlay.first + i].texture.id);
    // Id 0 stands for a quad without a texture.
    EXPECT_EQ(textures, (std::vector<uint32_t>{0, a.id, 0}));
    EXPECT_EQ(f.spriteBatches[f.overlay.first].indexCount, 12u);

    const auto& s = renderer.Stats();
    EXPECT_EQ(s.drawCalls, 1u + 2u + 1u + 3u);
    // Two triangles per quad: 3 line segments, 3 world quads, 60 particles and 4 overlay quads
    // give 6 + 6 + 120 + 8 = 140.
    EXPECT_EQ(s.triangles, 6u + 6u + 60u * 2 + 8u);
    // Sprites and particles do not count as instances; that figure is for mesh items.
    EXPECT_EQ(s.instances, 0u);
}

TEST_F(NullRendererTest, BadResourcesAreRefusedWithAReason) {
    kw::MeshData broken = MeshFactory::Quad();
    broken.indices[1] = 99;
    EXPECT_FALSE(renderer.CreateMesh(broken));
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("CreateMesh: index 1 is 99"), std::string::npos) << Errors()[0];

    // Sixteen bytes are exactly one 2 x 2 RGBA image.
    std::vector<uint8_t> px(16, 255);
    EXPECT_FALSE(renderer.CreateTexture(0, 4, px.data()));
    EXPECT_FALSE(renderer.CreateTexture(2, 2, nullptr));
    // This size would need 400,000 bytes from a 16-byte buffer, so the refusal has to come before
    // any pixel is read.
    EXPECT_FALSE(renderer.CreateTexture(1, 100000, px.data()));
    TextureHandle t = renderer.CreateTexture(2, 2, px.data());
    EXPECT_TRUE(t);
    EXPECT_TRUE(renderer.UpdateTexture(t, 1, 1, px.data()));
    EXPECT_FALSE(renderer.UpdateTexture(t, -1, 1, px.data()));
    renderer.DestroyTexture(t);
    EXPECT_FALSE(renderer.UpdateTexture(t, 1, 1, px.data()));
    EXPECT_EQ(renderer.TextureCount(), 0u);
    // One error from the mesh, three from the refused textures and two from the refused updates;
    // the calls that succeed log nothing. Entry 5 is therefore the update made after
    // DestroyTexture.
    ASSERT_EQ(Errors().size(), 6u);
    EXPECT_NE(Errors()[1].find("texture size 0 x 4"), std::string::npos) << Errors()[1];
    EXPECT_NE(Errors()[2].find("pixels are null"), std::string::npos) << Errors()[2];
    EXPECT_NE(Errors()[5].find("unknown texture"), std::string::npos) << Errors()[5];

    kw::Image img;
    // A renderer that has not rendered yet has no frame to read, so it reports failure.
    EXPECT_FALSE(NullRenderer().ReadPixels(img));
}
