// Which canvas shows and which takes a tap: the top layer over everything, canvases that belong to a
// camera's view, and world canvases hit through their camera.
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UITestFixture.h"

using namespace kw;

namespace {

class UICanvasLayers : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        Camera::SetScreenSize(540, 960);
    }
    // A full-screen button on a canvas; counts its clicks.
    UI::Button* FullScreenButton(Canvas* c, int& clicks) {
        GameObject* go = Element("button", c->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        go->AddComponent<UI::Image>();
        auto* b = go->AddComponent<UI::Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
    Canvas* NewCanvas(const char* name, Transform* parent = nullptr) {
        GameObject* go = scene().CreateGameObject(name, parent);
        go->AddComponent<RectTransform>();
        return go->AddComponent<Canvas>();
    }
    Camera* NewCamera(const char* name, Vector3 position) {
        GameObject* go = scene().CreateGameObject(name);
        go->transform()->SetPosition(position);
        return go->AddComponent<Camera>();
    }
    void Tap(Vector2 p) {
        Press(0, p, PointerEventType::Down);
        Press(0, p, PointerEventType::Up);
    }
};

TEST_F(UICanvasLayers, TheTopLayerDrawsLastAndTakesTapsFirst) {
    canvas->sortingOrder = 1000;
    int hudClicks = 0, adClicks = 0;
    FullScreenButton(canvas, hudClicks);
    Canvas* top = UISystem::Instance().TopLayer();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(UISystem::Instance().TopLayer(), top); // one layer, made once
    GameObject* sheet = Element("rating_sheet", top->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    sheet->AddComponent<UI::Image>()->color = {0.1f, 0.2f, 0.3f, 1};
    sheet->AddComponent<UI::Button>()->onClick.AddListener([&] { ++adClicks; });

    RenderFrame frame;
    frame.width = 540;
    frame.height = 960;
    UISystem::Instance().Emit(frame);
    ASSERT_EQ(frame.overlay.size(), 2u);
    EXPECT_NEAR(frame.overlay.back().color.b, 0.3f, 1e-5); // above a canvas of sorting order 1000
    Tap({270, 480});
    EXPECT_EQ(adClicks, 1);
    EXPECT_EQ(hudClicks, 0);
    sheet->SetActive(false);
    Tap({270, 480});
    EXPECT_EQ(hudClicks, 1);
}

TEST_F(UICanvasLayers, ACanvasBoundToACameraShowsAndTakesTapsOnlyWithIt) {
    // The machine view and the store view: each camera has its HUD; only the live one shows.
    Camera* machineCam = NewCamera("machine", {0, 0, -10});
    Camera* storeCam = NewCamera("store", {50, 0, -10});
    storeCam->depth = 1;
    canvas->gameObject()->SetActive(false);
    Canvas* machineHud = NewCanvas("Main_Canvas");
    machineHud->renderMode = 1;
    machineHud->worldCamera = machineCam;
    Canvas* storeHud = NewCanvas("Store_Canvas");
    storeHud->renderMode = 1;
    storeHud->worldCamera = storeCam;
    int machineClicks = 0, storeClicks = 0;
    FullScreenButton(machineHud, machineClicks);
    FullScreenButton(storeHud, storeClicks);
    storeCam->gameObject()->SetActive(false);

    EXPECT_TRUE(machineHud->IsShown());
    EXPECT_FALSE(storeHud->IsShown());
    Tap({270, 480});
    EXPECT_EQ(machineClicks, 1);
    EXPECT_EQ(storeClicks, 0);

    storeCam->gameObject()->SetActive(true);
    machineCam->SetEnabled(false);
    EXPECT_FALSE(machineHud->IsShown());
    Tap({270, 480});
    EXPECT_EQ(storeClicks, 1);
    EXPECT_EQ(machineClicks, 1);

    // A camera drawing half the screen gives its canvas that half.
    storeCam->rect = {0.5f, 0, 0.5f, 1};
    UIRect r;
    ASSERT_TRUE(UISystem::Instance().ScreenRect(
        *storeHud->transform()->GetChild(0)->gameObject()->GetComponent<UI::Image>(), r));
    EXPECT_NEAR(r.x, 270, 1e-3);
    EXPECT_NEAR(r.width, 270, 1e-3);
    Tap({100, 480});
    EXPECT_EQ(storeClicks, 1);
}

TEST_F(UICanvasLayers, AWorldCanvasTakesTapsThroughItsCamera) {
    canvas->gameObject()->SetActive(false);
    Camera* cam = NewCamera("Main Camera", {0, 0, -10});
    cam->gameObject()->SetTag("MainCamera");
    // A sign of 200 x 100 canvas units at a hundredth of a world unit each, turned a little.
    Canvas* sign = NewCanvas("sign");
    sign->renderMode = 2;
    sign->worldSize = {200, 100};
    sign->transform()->SetPosition({1, 0, 0});
    sign->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    sign->transform()->SetEulerAngles({0, 20, 0});
    int clicks = 0;
    UI::Button* button = FullScreenButton(sign, clicks);
    Vector3 centre = cam->WorldToScreenPoint({1, 0, 0});
    Vector3 outside = cam->WorldToScreenPoint({2.5f, 0, 0});

    Tap({centre.x, centre.y});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UISystem::Instance().IsOver(*button, {centre.x, centre.y}));
    Tap({outside.x, outside.y});
    EXPECT_EQ(clicks, 1);
    // A screen canvas over it wins the tap; with its camera gone the sign takes none.
    canvas->gameObject()->SetActive(true);
    int hudClicks = 0;
    FullScreenButton(canvas, hudClicks);
    Tap({centre.x, centre.y});
    EXPECT_EQ(hudClicks, 1);
    EXPECT_EQ(clicks, 1);
    canvas->gameObject()->SetActive(false);
    cam->SetEnabled(false);
    Tap({centre.x, centre.y});
    EXPECT_EQ(clicks, 1);
}

} // namespace
