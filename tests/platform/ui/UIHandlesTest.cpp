// Widgets keep weak handles to the scene objects they drive, and a UI node's transform is its position.
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UITestFixture.h"

using namespace kw;

namespace {

TEST_F(UITest, DestroyedTargetsOfWidgetsReadAsGone) {
    // A toggle whose check mark was destroyed still flips and raises its event.
    GameObject* sw = Element("switch", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    sw->AddComponent<UI::Image>();
    GameObject* check = Element("check", sw, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* toggle = sw->AddComponent<UI::Toggle>();
    toggle->graphic = check;
    int changes = 0;
    toggle->onValueChanged.AddListener([&](bool) { ++changes; });
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->activeSelf());
    scene().Destroy(check);
    scene().FlushDestroyed();
    EXPECT_FALSE(toggle->graphic);
    Press(0, {270, 480}, PointerEventType::Down);
    Press(0, {270, 480}, PointerEventType::Up);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 2);

    // A button whose tinted graphic is gone tints its own graphic again.
    GameObject* b = Element("button", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {200, 100});
    auto* own = b->AddComponent<UI::Image>();
    GameObject* face = Element("face", b, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* faceImage = face->AddComponent<UI::Image>();
    auto* button = b->AddComponent<UI::Button>();
    button->targetGraphic = faceImage;
    button->interactable = false;
    RenderFrame frame;
    frame.width = 540;
    frame.height = 960;
    UISystem::Instance().Emit(frame);
    ASSERT_GE(frame.overlay.size(), 2u);
    // The targeted face takes the tint, the button's own graphic keeps its colour.
    EXPECT_NEAR(frame.overlay[frame.overlay.size() - 1].color.a, button->disabledColor.a, 1e-5);
    EXPECT_NEAR(frame.overlay[frame.overlay.size() - 2].color.a, 1, 1e-5);
    scene().Destroy(face);
    scene().FlushDestroyed();
    EXPECT_FALSE(button->targetGraphic);
    frame.overlay.clear();
    UISystem::Instance().Emit(frame);
    ASSERT_FALSE(frame.overlay.empty());
    EXPECT_NEAR(frame.overlay.back().color.a, button->disabledColor.a * own->color.a, 1e-5);

    // A world canvas whose camera was destroyed falls back to the main camera.
    GameObject* camGo = scene().CreateGameObject("cam");
    auto* cam = camGo->AddComponent<Camera>();
    canvas->worldCamera = cam;
    scene().Destroy(camGo);
    scene().FlushDestroyed();
    EXPECT_FALSE(canvas->worldCamera);
}

TEST_F(UITest, MovingTheTransformMovesTheElement) {
    GameObject* panel = Element("panel", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, 0}, {200, 100});
    auto* img = panel->AddComponent<UI::Image>();
    auto* rt = panel->GetComponent<RectTransform>();
    // The anchored position is the transform's local x and y.
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, -100);
    UIRect before, after;
    ASSERT_TRUE(UISystem::Instance().ScreenRect(*img, before));
    Vector3 p = panel->transform()->localPosition();
    panel->transform()->SetLocalPosition({p.x + 417, p.y, p.z});
    ASSERT_TRUE(UISystem::Instance().ScreenRect(*img, after));
    EXPECT_NEAR(after.x - before.x, 417 * canvas->scaleFactor(), 1e-3);
    EXPECT_FLOAT_EQ(Vector2(rt->anchoredPosition).x, 317);
    rt->anchoredPosition = {5, 6};
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().x, 5);
    EXPECT_FLOAT_EQ(panel->transform()->localPosition().y, 6);
}

} // namespace
