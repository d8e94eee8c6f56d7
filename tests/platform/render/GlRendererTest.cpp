// The GL renderer on a real context. Under the test runner's dummy video driver only the failure paths
// run; the drawing tests need a display and skip without one:
//   xvfb-run -a env SDL_VIDEODRIVER=x11 platform_render_tests --gtest_filter='Gl*:SdlWindow*'
#include "platform/render/GlRenderer.h"

#include "platform/render/MeshFactory.h"
#include "platform/render/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace kw;

TEST(SdlWindow, WithoutADisplayCreateFailsWithAHint) {
    const char* was = std::getenv("SDL_VIDEODRIVER");
    std::string previous = was ? was : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    EXPECT_EQ(SdlWindow::Create({}, error), nullptr);
    EXPECT_NE(error.find("no display: run with --headless, or under xvfb-run"), std::string::npos) << error;
    if (was)
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");

    SdlWindow::Config bad;
    bad.height = 0;
    EXPECT_EQ(SdlWindow::Create(bad, error), nullptr);
    EXPECT_NE(error.find("window size 540 x 0"), std::string::npos) << error;
}

TEST(GlRenderer, WithoutAContextCreateFailsWithAHint) {
    std::string error;
    EXPECT_EQ(GlRenderer::Create(error), nullptr);
    EXPECT_NE(error.find("no current OpenGL context"), std::string::npos) << error;
}

namespace {

class GlRendererOnScreen : public ::testing::Test {
  protected:
    static constexpr int SIZE = 96;

    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::strcmp(driver, "dummy") == 0) GTEST_SKIP() << "dummy video driver: no GL";
        SdlWindow::Config c;
        c.width = c.height = SIZE;
        c.hidden = true;
        c.msaaSamples = 0; // exact pixel values at edges
        c.highDpi = false;
        std::string error;
        window = SdlWindow::Create(c, error);
        if (!window) GTEST_SKIP() << error;
        renderer = GlRenderer::Create(error);
        ASSERT_NE(renderer, nullptr) << error;
        frame.width = frame.height = SIZE;
        frame.cameras.emplace_back();
        frame.cameras[0].position = {0, 0, -5};
        frame.cameras[0].background = {0, 0, 0};
    }
    void TearDown() override {
        renderer.reset(); // before its context goes
        window.reset();
    }

    Image Draw() {
        renderer->Render(frame);
        Image img;
        EXPECT_TRUE(renderer->ReadPixels(img));
        return img;
    }
    // Centre of the pixels close to a colour, in image coordinates (row 0 at the top); -1 when none.
    static std::pair<float, float> Find(const Image& img, int r, int g, int b, int tolerance = 40) {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.Pixel(x, y);
                if (std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance &&
                    std::abs(p[2] - b) < tolerance) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        if (n == 0) return {-1, -1};
        return {static_cast<float>(sx / n), static_cast<float>(sy / n)};
    }
    static Matrix4x4 At(Vector3 p, float s = 1) {
        return Matrix4x4::TRS(p, Quaternion::Identity(), {s, s, s});
    }
    static Material Unlit(Color c) {
        Material m;
        m.baseColor = c;
        m.lit = false;
        return m;
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    RenderFrame frame;
};

} // namespace

TEST_F(GlRendererOnScreen, WorldAndOverlayAxesPointTheRightWay) {
    MeshHandle box = renderer->CreateMesh(MeshFactory::Box());
    auto& meshes = frame.cameras[0].meshes;
    meshes.push_back({box, Unlit({1, 0, 0}), At({1.2f, 0, 0}, 0.6f)}); // +x: right
    meshes.push_back({box, Unlit({0, 1, 0}), At({0, 1.2f, 0}, 0.6f)}); // +y: up
    // +z goes into the screen: the near blue box hides the far yellow one.
    meshes.push_back({box, Unlit({1, 1, 0}), At({-1.2f, 0, 2}, 1.2f)});
    meshes.push_back({box, Unlit({0, 0, 1}), At({-1.2f, 0, -1}, 0.6f)});
    OverlayQuad corner;
    corner.rect = {0, 0, 10, 10};
    corner.color = {1, 0, 1};
    frame.overlay.push_back(corner);
    Image img = Draw();

    auto [rx, ry] = Find(img, 255, 0, 0);
    auto [gx, gy] = Find(img, 0, 255, 0);
    auto [bx, by] = Find(img, 0, 0, 255);
    auto [mx, my] = Find(img, 255, 0, 255);
    const float mid = SIZE / 2.0f;
    EXPECT_GT(rx, mid + 10);
    EXPECT_NEAR(ry, mid, 2);
    EXPECT_LT(gy, mid - 10); // image rows run top down
    EXPECT_NEAR(gx, mid, 2);
    EXPECT_LT(bx, mid - 10);
    // The yellow box is larger but farther: it peeks out around the blue one, never over its centre.
    const uint8_t* centre = img.Pixel(static_cast<int>(bx), static_cast<int>(by));
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[2], 255);
    EXPECT_LT(mx, 10);
    EXPECT_GT(my, SIZE - 10);
}

TEST_F(GlRendererOnScreen, LitSurfacesFaceTheLight) {
    MeshHandle sphere = renderer->CreateMesh(MeshFactory::Sphere());
    Material white;
    frame.light.direction = {1, 0, 0}; // travelling right: lights the left side
    frame.light.specular = 0;
    frame.light.skyAmbient = frame.light.groundAmbient = {0.1f, 0.1f, 0.1f};
    frame.cameras[0].meshes.push_back({sphere, white, At({0, 0, 0}, 3)});
    Image img = Draw();
    const uint8_t* left = img.Pixel(SIZE / 2 - 20, SIZE / 2);
    const uint8_t* right = img.Pixel(SIZE / 2 + 20, SIZE / 2);
    EXPECT_GT(left[0], 150);
    EXPECT_LT(right[0], 40);
    EXPECT_GT(right[0], 10); // ambient still reaches the dark side
}

TEST_F(GlRendererOnScreen, EachInstanceGetsItsOwnMatrixAndColour) {
    // Instanced, two batches, so the second one reads the instance buffer from a non-zero offset; baked,
    // one draw whose vertices carry their instance's matrix and colour.
    MeshHandle a = renderer->CreateMesh(MeshFactory::Box()), b = renderer->CreateMesh(MeshFactory::Box());
    auto& meshes = frame.cameras[0].meshes;
    struct Spot {
        MeshHandle mesh;
        Vector3 pos;
        Color color;
    };
    const Spot spots[] = {{a, {-1.5f, 1.5f, 0}, {1, 0, 0}},
                          {b, {1.5f, 1.5f, 0}, {0, 1, 0}},
                          {a, {-1.5f, -1.5f, 0}, {0, 0, 1}},
                          {b, {1.5f, -1.5f, 0}, {1, 1, 1}}};
    for (const Spot& s : spots)
        meshes.push_back({s.mesh, Unlit(s.color), At(s.pos, 0.8f)});
    for (bool baking : {false, true}) {
        renderer->SetBaking(baking);
        Image img = Draw();
        EXPECT_EQ(renderer->Stats().drawCalls, baking ? 1u : 2u);
        EXPECT_EQ(renderer->Stats().instances, 4u);
        for (const Spot& s : spots) {
            auto [x, y] = Find(img, static_cast<int>(s.color.r * 255), static_cast<int>(s.color.g * 255),
                               static_cast<int>(s.color.b * 255), 10);
            ASSERT_GE(x, 0) << "colour of instance at " << s.pos.x << "," << s.pos.y << " not drawn, baking "
                            << baking;
            EXPECT_EQ(x > SIZE / 2.0f, s.pos.x > 0);
            EXPECT_EQ(y<SIZE / 2.0f, s.pos.y> 0);
        }
    }
}

TEST_F(GlRendererOnScreen, TexturesShowTopRowAtTheTopAndBlendByAlpha) {
    // 2 x 2: top row red and green, bottom row blue and white.
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    TextureHandle tex = renderer->CreateTexture(2, 2, px);
    ASSERT_TRUE(tex);
    OverlayQuad quad;
    quad.rect = {0, 0, SIZE, SIZE};
    quad.texture = tex;
    frame.overlay.push_back(quad);
    Image img = Draw();
    auto near = [](const uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    };
    EXPECT_TRUE(near(img.Pixel(2, 2), 255, 0, 0));
    EXPECT_TRUE(near(img.Pixel(SIZE - 3, 2), 0, 255, 0));
    EXPECT_TRUE(near(img.Pixel(2, SIZE - 3), 0, 0, 255));

    // Half-transparent white over the black background.
    const uint8_t half[4] = {255, 255, 255, 128};
    ASSERT_TRUE(renderer->UpdateTexture(tex, 1, 1, half));
    img = Draw();
    EXPECT_NEAR(img.Pixel(SIZE / 2, SIZE / 2)[0], 128, 3);
    EXPECT_EQ(img.Pixel(SIZE / 2, SIZE / 2)[3], 255);
}

TEST_F(GlRendererOnScreen, OnlyFrontFacesOfOpaqueMeshesAreDrawn) {
    // The quad faces -z, towards the camera; turned half round it shows its back and is culled.
    MeshHandle quad = renderer->CreateMesh(MeshFactory::Quad());
    auto& meshes = frame.cameras[0].meshes;
    meshes.push_back({quad, Unlit({1, 0, 0}), At({-1.2f, 0, 0}, 1.5f)});
    meshes.push_back({quad, Unlit({0, 1, 0}),
                      Matrix4x4::TRS({1.2f, 0, 0}, Quaternion::Euler(0, 180, 0), {1.5f, 1.5f, 1.5f})});
    Image img = Draw();
    EXPECT_GE(Find(img, 255, 0, 0).first, 0);
    EXPECT_LT(Find(img, 0, 255, 0).first, 0);
}

namespace {

// A white wall facing the camera, lit from the front left, with a box between them: the box's shadow
// falls on the wall to its right, clear of the box itself.
class GlShadowScene : public GlRendererOnScreen {
  protected:
    void SetUp() override {
        GlRendererOnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        box = renderer->CreateMesh(MeshFactory::Box());
        frame.light.direction = {1, 0, 1};
        frame.light.specular = 0;
        frame.light.skyAmbient = frame.light.groundAmbient = {0.1f, 0.1f, 0.1f};
        frame.light.shadowStrength = 1;
        Material white;
        auto& meshes = frame.cameras[0].meshes;
        meshes.push_back({box, white, Matrix4x4::TRS({0, 0, 2}, Quaternion::Identity(), {12, 12, 0.2f})});
        Material blue;
        blue.baseColor = {0, 0, 1};
        meshes.push_back({box, blue, At({-1.5f, 0, -1}, 1.2f)});
    }
    // Red channel along the middle row, left to right.
    std::vector<int> MiddleRow() {
        Image img = Draw();
        std::vector<int> row;
        for (int x = 0; x < SIZE; ++x)
            row.push_back(img.Pixel(x, SIZE / 2)[0]);
        return row;
    }
    MeshHandle box;
};

} // namespace

TEST_F(GlShadowScene, ACasterDarkensTheWallBehindItAndNothingElse) {
    // The shadow spans pixels 50 to 76 of the middle row; the open wall is either side of it.
    std::vector<int> on = MiddleRow();
    EXPECT_EQ(renderer->Stats().shadowDrawCalls, 1u); // wall and box share a mesh: one instanced draw
    frame.light.shadows = false;
    std::vector<int> off = MiddleRow();
    EXPECT_EQ(renderer->Stats().shadowDrawCalls, 0u);
    EXPECT_LT(on[65], off[65] / 2) << "no shadow behind the box";
    EXPECT_GT(off[65], 120);
    // The lit wall is flat and evenly lit: any texel shadowing its own surface (acne) shows as a dip.
    for (int x : {35, 40, 45, 82, 86, 90}) {
        EXPECT_NEAR(on[x], off[x], 3) << "column " << x;
        Image img = Draw();
        for (int y = 10; y < SIZE - 10; y += 7)
            EXPECT_NEAR(img.Pixel(x, y)[0], off[x], 3) << "acne at " << x << "," << y;
    }
}

TEST_F(GlShadowScene, SofterShadowsFadeOverMorePixels) {
    auto fading = [&](float softness) {
        frame.light.shadowSoftness = softness;
        std::vector<int> row = MiddleRow();
        const int lit = row[35], dark = row[65];
        EXPECT_NEAR(row[90], lit, 3) << "a wide filter must not shadow the lit wall";
        EXPECT_LT(dark, lit / 2);
        int n = 0;
        for (int x = 40; x < 90; ++x)
            n += row[x] > dark + (lit - dark) / 6 && row[x] < lit - (lit - dark) / 6;
        return n;
    };
    const int hard = fading(0), soft = fading(12);
    EXPECT_GE(soft, hard + 4) << "hard " << hard << ", soft " << soft;
}

TEST_F(GlShadowScene, BakedPartsDrawTheSamePixelsAsTheirOwnDraws) {
    MeshHandle sphere = renderer->CreateMesh(MeshFactory::Sphere());
    MeshHandle cylinder = renderer->CreateMesh(MeshFactory::Cylinder());
    MeshHandle quad = renderer->CreateMesh(MeshFactory::Quad());
    auto& meshes = frame.cameras[0].meshes;
    Material red, green, glass;
    red.baseColor = {1, 0.2f, 0.1f};
    green.baseColor = {0.1f, 0.9f, 0.2f};
    green.emission = {0, 0.2f, 0};
    glass.baseColor = {0.6f, 0.8f, 1, 0.4f};
    glass.transparent = true;
    meshes.push_back(
        {sphere, red, Matrix4x4::TRS({1.2f, 1, -0.5f}, Quaternion::Euler(0, 30, 0), {1, 1.4f, 1})});
    meshes.push_back({cylinder, green, At({1.5f, -1.5f, 0}, 0.8f)});
    meshes.push_back({box, Unlit({1, 1, 0}), At({-1.8f, 1.8f, -1.5f}, 0.6f)}); // casts nothing
    meshes.push_back({box, glass, At({0.5f, 0, -2}, 1.5f)});
    meshes.push_back({quad, glass, At({-0.5f, -0.5f, -2.5f}, 2)});
    frame.light.shadows = true;
    auto differing = [](const Image& a, const Image& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(a.Pixel(x, y)[c] - b.Pixel(x, y)[c]) > 2) {
                        ++n;
                        break;
                    }
        return n;
    };
    Image before;
    for (int step = 0; step < 2; ++step) {
        // The second time a part has moved: the baked stream must follow it.
        if (step == 1) meshes[2].model = At({0.8f, 1.6f, -0.5f}, 0.9f);
        if (step == 1) meshes[3].model = At({1.2f, -1.2f, 0}, 0.8f);
        renderer->SetBaking(false);
        Image own = Draw();
        Draw(); // a batch bakes once it has held still for a frame
        const uint32_t ownCalls = renderer->Stats().drawCalls + renderer->Stats().shadowDrawCalls;
        renderer->SetBaking(true);
        Image baked = Draw();
        const uint32_t bakedCalls = renderer->Stats().drawCalls + renderer->Stats().shadowDrawCalls;
        EXPECT_EQ(ownCalls, 4u + 2u + 3u) << "step " << step; // four batches, two glass, three casting
        EXPECT_EQ(bakedCalls, 1u + 1u + 1u) << "step " << step;
        EXPECT_EQ(differing(own, baked), 0) << "step " << step;
        if (step == 1) {
            EXPECT_GT(differing(before, baked), 50) << "the sphere did not move";
        }
        before = baked;
    }
}

TEST_F(GlRendererOnScreen, ShineFollowsTheMaterial) {
    // Lit from the camera's side, every sphere's highlight is at its centre.
    MeshHandle sphere = renderer->CreateMesh(MeshFactory::Sphere(48, 32));
    frame.light.direction = {0, 0, 1};
    frame.light.color = {0.5f, 0.5f, 0.5f};
    frame.light.skyAmbient = frame.light.groundAmbient = {0.1f, 0.1f, 0.1f};
    frame.light.shadows = false;
    struct Case {
        const char* name;
        float specular, glossiness;
        int brightest, glowing; // of the red channel; pixels above 200
    };
    auto measure = [&](float specular, float glossiness) {
        Material m;
        m.specular = specular;
        m.glossiness = glossiness;
        frame.cameras[0].meshes = {{sphere, m, At({0, 0, 0}, 3)}};
        Image img = Draw();
        std::pair<int, int> out{0, 0};
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x) {
                out.first = std::max<int>(out.first, img.Pixel(x, y)[0]);
                out.second += img.Pixel(x, y)[0] > 200;
            }
        return out;
    };
    const auto matt = measure(0, 0.5f), broad = measure(1, 0.2f), sharp = measure(1, 0.9f);
    EXPECT_LT(matt.first, 160); // half light and ambient: no pixel near white
    EXPECT_EQ(matt.second, 0);
    EXPECT_GT(broad.first, 220);
    EXPECT_GT(sharp.first, 220);
    EXPECT_GT(broad.second, 3 * sharp.second) << "a glossy glint is smaller than a dull sheen";
    EXPECT_GT(sharp.second, 0);
}

TEST_F(GlRendererOnScreen, GlassShowsWhatIsBehindItAndGlowsAtItsRim) {
    MeshHandle sphere = renderer->CreateMesh(MeshFactory::Sphere(48, 32));
    MeshHandle box = renderer->CreateMesh(MeshFactory::Box());
    // Sunlight from the camera's side is strongest face on: only the glass's reflection brightens its rim.
    frame.light.direction = {0, 0, 1};
    frame.light.specular = 0;
    frame.light.skyAmbient = frame.light.groundAmbient = {0.3f, 0.3f, 0.3f};
    Material glass;
    glass.transparent = true;
    glass.baseColor = {1, 1, 1, 0.1f};
    auto& meshes = frame.cameras[0].meshes;
    meshes = {{box, Unlit({1, 0, 0}), At({0, 0, 3}, 1)}, {sphere, glass, At({0, 0, 0}, 4)}};
    Image img = Draw();
    // Through the middle the red box stays red; the glass over it only tints it.
    const uint8_t* mid = img.Pixel(SIZE / 2, SIZE / 2);
    EXPECT_GT(mid[0], 180);
    EXPECT_LT(mid[1], 90);
    EXPECT_GT(mid[1], 3);
    // Seen edge on, at its rim, the glass reflects far more than face on.
    const float radius = 4 * 0.5f / (5 * std::tan(30 * 3.14159265f / 180)) * SIZE / 2; // in pixels
    int rim = 0;
    for (int y = static_cast<int>(SIZE / 2 - radius); y < static_cast<int>(SIZE / 2 - radius * 0.85f); ++y)
        rim = std::max<int>(rim, img.Pixel(SIZE / 2, y)[1]);
    const int face = img.Pixel(SIZE / 2, static_cast<int>(SIZE / 2 - radius * 0.3f))[1];
    EXPECT_GT(rim, face * 3 / 2) << "rim " << rim << ", face " << face;
}
