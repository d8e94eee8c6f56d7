// UI drawn by the GL renderer in a real (virtual) window, written to PNGs a person can open. Run with
//   xvfb-run -a env SDL_VIDEODRIVER=x11 platform_ui_tests --gtest_filter='UIOnScreen.*'
// The pictures go to ui_screens/ in the working directory.
#include "platform/engine/Scene.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlWindow.h"
#include "platform/ui/BuiltinSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UITestFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace kw;

namespace {

class UIOnScreen : public UITest {
  protected:
    static constexpr int W = 540, H = 960;
    static constexpr Color BACKGROUND{0.98f, 0.84f, 0.66f};

    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::strcmp(driver, "dummy") == 0) GTEST_SKIP() << "dummy video driver: no GL";
        SdlWindow::Config c;
        c.width = W;
        c.height = H;
        c.hidden = true;
        c.highDpi = false;
        std::string error;
        window = SdlWindow::Create(c, error);
        if (!window) GTEST_SKIP() << error;
        gl = GlRenderer::Create(error);
        ASSERT_NE(gl, nullptr) << error;
        UITest::SetUp();
        UISystem::Instance().SetRenderer(gl.get());
    }
    void TearDown() override {
        if (!gl) return;
        UITest::TearDown();
        gl.reset(); // before its context goes
        window.reset();
    }
    // Draws the UI over a plain background (through the render system when the scene has a camera) and
    // saves it as ui_screens/<name>.png.
    Image Shot(const std::string& name) {
        RenderFrame frame;
        frame.width = W;
        frame.height = H;
        if (Camera::AllCameras().empty()) {
            frame.cameras.emplace_back();
            frame.cameras[0].background = BACKGROUND;
            UISystem::Instance().Emit(frame);
        } else {
            RenderSystem::Instance().SetRenderer(gl.get());
            RenderSystem::Instance().Render(W, H);
            frame = RenderSystem::Instance().LastFrame();
            UISystem::Instance().Emit(frame);
            RenderSystem::Instance().SetRenderer(nullptr);
        }
        gl->Render(frame);
        Image img;
        EXPECT_TRUE(gl->ReadPixels(img));
        std::filesystem::create_directories("ui_screens");
        std::string error;
        EXPECT_TRUE(PngWriter::Write("ui_screens/" + name + ".png", img, error)) << error;
        return img;
    }
    static bool Near(const Image& img, int x, int screenY, Color c, int tolerance = 12) {
        const uint8_t* p = img.Pixel(x, img.height - 1 - screenY);
        return std::abs(p[0] - int(c.r * 255)) < tolerance && std::abs(p[1] - int(c.g * 255)) < tolerance &&
               std::abs(p[2] - int(c.b * 255)) < tolerance;
    }
    // Mean x of the pixels near a colour, in image pixels; -1 when there are none.
    static float MeanX(const Image& img, Color c, int tolerance = 12) {
        double sx = 0, n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.Pixel(x, y);
                if (std::abs(p[0] - int(c.r * 255)) < tolerance &&
                    std::abs(p[1] - int(c.g * 255)) < tolerance &&
                    std::abs(p[2] - int(c.b * 255)) < tolerance) {
                    sx += x;
                    ++n;
                }
            }
        return n > 0 ? float(sx / n) : -1.0f;
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> gl;
};

TEST_F(UIOnScreen, PanelSlides417UnitsByATweenOfItsLocalX) {
    const Color face{0.16f, 0.55f, 0.86f};
    // The order panel as the game draws it: a soft shadow, a rounded face, its task and a check ring.
    GameObject* panel = Element("Order_Panel", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {-260, 200}, {420, 260});
    GameObject* shadow = Element("shadow", panel, {0, 0}, {1, 1}, {0, -10}, {40, 40});
    auto* shadowImage = shadow->AddComponent<UI::Image>();
    shadowImage->sprite = BuiltinSprites::SHADOW;
    shadowImage->type = 1;
    GameObject* body = Element("face", panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* faceImage = body->AddComponent<UI::Image>();
    faceImage->sprite = BuiltinSprites::ROUNDED;
    faceImage->type = 1;
    faceImage->color = face;
    GameObject* label = Element("label", body, {0, 0.35f}, {1, 1}, {0, 0}, {-40, 0});
    auto* text = label->AddComponent<UI::Text>();
    text->text = "点击 30 次";
    text->fontSize = 60;
    text->bold = true;
    GameObject* ring = Element("check", body, {0.5f, 0}, {0.5f, 0}, {0, 60}, {90, 90});
    auto* ringImage = ring->AddComponent<UI::Image>();
    ringImage->sprite = BuiltinSprites::RING;
    ringImage->type = 3;
    ringImage->fillMethod = 4;
    ringImage->fillAmount = 0.7f;
    ringImage->color = {1, 0.82f, 0.25f};

    Image before = Shot("panel_before_slide");
    float x0 = MeanX(before, face);
    ASSERT_GT(x0, 0) << "the panel is not on screen";
    Tweens::DOLocalMoveAxis(panel->transform(), 0, panel->transform()->localPosition().x + 417, 0.5f)
        .SetEase(Ease::Linear);
    for (int i = 0; i < 40; ++i)
        Tweens::Manager().Update(1.0f / 60);
    Image after = Shot("panel_after_slide");
    float x1 = MeanX(after, face);
    // 417 canvas units at half a point per unit, and one pixel per point.
    EXPECT_NEAR(x1 - x0, 417 * canvas->scaleFactor(), 2.0f);
}

TEST_F(UIOnScreen, SlicedMaskedTopLayerAndWorldCanvasesDrawWhereTheySay) {
    GameObject* camGo = scene().CreateGameObject("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = BACKGROUND;
    Camera::SetScreenSize(W, H);

    // A wide sliced panel: square corners would fill the very corner pixel, rounded ones leave it.
    const Color green{0.2f, 0.7f, 0.35f};
    GameObject* panel = Element("panel", canvasGo, {0.5f, 1}, {0.5f, 1}, {0, -200}, {900, 200});
    auto* face = panel->AddComponent<UI::Image>();
    face->sprite = BuiltinSprites::ROUNDED;
    face->type = 1;
    face->color = green;
    // A window masking a red bar that sticks out of it to the right.
    const Color red{0.85f, 0.2f, 0.2f};
    GameObject* window = Element("window", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, 100}, {400, 200});
    window->AddComponent<UI::Image>()->color = {1, 1, 1, 1};
    window->AddComponent<UI::Mask>();
    Element("bar", window, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {500, 80})
        ->AddComponent<UI::Image>()
        ->color = red;
    // A sign in the world, seen by the camera.
    const Color sky{0.25f, 0.45f, 0.9f};
    GameObject* signGo = scene().CreateGameObject("sign");
    signGo->AddComponent<RectTransform>();
    auto* sign = signGo->AddComponent<Canvas>();
    sign->renderMode = 2;
    sign->worldSize = {300, 100};
    signGo->transform()->SetPosition({0, -3, 0});
    signGo->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    Element("board", signGo, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Image>()->color = sky;
    auto* label = Element("label", signGo, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Text>();
    label->text = "爆米花";
    label->fontSize = 60;
    // The top layer's sheet covers the lower left corner even over a canvas of higher order.
    canvas->sortingOrder = 500;
    const Color ink{0.15f, 0.1f, 0.3f};
    GameObject* sheet = Element("sheet", UISystem::Instance().TopLayer()->gameObject(), {0, 0}, {0, 0},
                                {150, 150}, {300, 300});
    sheet->AddComponent<UI::Image>()->color = ink;
    GameObject* under = Element("under", canvasGo, {0, 0}, {0, 0}, {150, 150}, {300, 300});
    under->AddComponent<UI::Image>()->color = red;

    Image img = Shot("sliced_masked_layers_world");
    // Panel: 450 x 100 points from x 45 and y 810.
    EXPECT_TRUE(Near(img, 270, 860, green));
    EXPECT_FALSE(Near(img, 46, 811, green)) << "the corner is not rounded";
    EXPECT_TRUE(Near(img, 46, 860, green));
    // Window spans x 120..320 points; the bar is cut at its right edge.
    EXPECT_TRUE(Near(img, 300, 530, red));
    EXPECT_FALSE(Near(img, 340, 530, red)) << "the mask let the bar through";
    Vector3 signCentre = cam->WorldToScreenPoint({-1.2f, -3, 0});
    EXPECT_TRUE(Near(img, int(signCentre.x), int(signCentre.y), sky)) << "no world canvas";
    EXPECT_TRUE(Near(img, 75, 75, ink)) << "the top layer is not on top";
}

} // namespace
