/*
 * Builds the play scene in code: cameras, light, catch floor, text pools, the HUD, the store view
 * and the controller. Small helpers make one node each; the larger builders combine them and leave
 * pointers in Cameras and Hud. Build then copies those pointers into the GameManager, which stays
 * inactive until its fields are set. The order in which children are made is part of the contract,
 * because the controller finds several of them by index.
 */
#include "game/core/GameScene.h"

#include "game/core/GameManager.h"
#include "game/machine/Limit_Floor.h"
#include "game/save/DataManager.h"
#include "game/store/StoreManager.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "sdk/core/CustomReviewManager.h"

#include <string>

namespace game {

namespace {

using kw::Color;
using kw::Vector2;
using kw::Vector3;

// The HUD is laid out on the canvas's portrait reference of 1080 x 1920 units.
constexpr Color PANEL{0.09f, 0.07f, 0.16f, 0.62f};
constexpr Color GOLD{1.0f, 0.86f, 0.3f};
constexpr Color CREAM{1.0f, 0.97f, 0.88f};
constexpr Color INK{0.2f, 0.13f, 0.1f};
constexpr Color BUTTON_FACE{1.0f, 0.78f, 0.3f};
constexpr Color STAGE_FACE{0.98f, 0.95f, 0.85f};
constexpr Color ARROW_FACE{0.45f, 0.8f, 0.45f};

// Where the machine stands: the camera looks at the middle of a stage, which is about ten units tall.
constexpr Vector3 PIVOT{0, 5.7f, 0};
constexpr Vector3 CAMERA_OFFSET{0, 1.9f, -17.5f};
constexpr float CAMERA_PITCH = 6.0f;
// The store view stands apart from every machine.
constexpr Vector3 STORE_PLACE{80, 5.7f, 0};

// The placement of one HUD node. Anchors are fractions of the parent. Where the two anchors
// coincide, size is the node's own size; where they differ, it is added to the stretch between
// them, so negative values shrink the node.
struct Layout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
};

// Stretches over the parent. The inset is the total taken off each axis, not the margin per side:
// {20, 10} leaves 10 at the left and right and 5 at the top and bottom.
Layout Fill(Vector2 inset = {0, 0}) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-inset.x, -inset.y}};
}

// A fixed-size node whose centre lies at position, measured from one anchor point of the parent.
Layout At(Vector2 anchor, Vector2 position, Vector2 size) {
    return {anchor, anchor, {0.5f, 0.5f}, position, size};
}

// Base of all the HUD helpers. Nodes become children in the order of the calls, so adding one in
// between shifts the indices of those after it.
kw::GameObject* UiNode(kw::Scene& scene, const std::string& name, kw::Transform* parent, const Layout& l) {
    kw::GameObject* go = scene.CreateGameObject(name, parent);
    auto* rt = go->AddComponent<kw::RectTransform>();
    rt->anchorMin = l.anchorMin;
    rt->anchorMax = l.anchorMax;
    rt->pivot = l.pivot;
    rt->anchoredPosition = l.position;
    rt->sizeDelta = l.size;
    return go;
}

kw::UI::Image* Panel(kw::Scene& scene, const std::string& name, kw::Transform* parent, const Layout& l,
                     Color c) {
    auto* image = UiNode(scene, name, parent, l)->AddComponent<kw::UI::Image>();
    image->color = c;
    return image;
}

// Text on one line that shrinks to fit its box, down to a third of the size: 96 may go down to 32.
kw::UI::Text* Label(kw::Scene& scene, const std::string& name, kw::Transform* parent, const Layout& l,
                    const std::string& text, int size, Color c) {
    auto* label = UiNode(scene, name, parent, l)->AddComponent<kw::UI::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = c;
    label->bold = true;
    label->resizeTextForBestFit = true;
    label->resizeTextMaxSize = size;
    label->resizeTextMinSize = size / 3;
    label->wrap = false;
    return label;
}

// The button's own image is its target graphic, which is where SetFace in the controller looks
// first when it changes the sprite.
kw::UI::Button* MakeButton(kw::Scene& scene, const std::string& name, kw::Transform* parent, const Layout& l,
                           Color face) {
    kw::UI::Image* image = Panel(scene, name, parent, l, face);
    auto* button = image->gameObject()->AddComponent<kw::UI::Button>();
    button->targetGraphic = image;
    return button;
}

// Only a visible box: it has no collider, so a caller that needs contacts adds one.
kw::GameObject* Block(kw::Scene& scene, const std::string& name, kw::Transform* parent, Vector3 position,
                      Vector3 scale, Color color) {
    kw::GameObject* go = scene.CreateGameObject(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(scale);
    auto* renderer = go->AddComponent<kw::MeshRenderer>();
    renderer->mesh = "Box";
    renderer->color = color;
    return go;
}

// Pointers to scene objects, needed only while Build hands them to the controller.
struct Cameras {
    kw::Camera* main = nullptr;
    kw::Transform* pivot = nullptr;
    kw::GameObject* full = nullptr;
    kw::GameObject* rotating = nullptr;
    kw::GameObject* store = nullptr;
};

// The position is local when there is a parent and in world space when there is none. The pitch is
// local in both cases, so a camera under the pivot keeps its tilt while the pivot turns.
kw::GameObject* CameraObject(kw::Scene& scene, const std::string& name, kw::Transform* parent,
                             Vector3 position, float fov, float depth) {
    kw::GameObject* go = scene.CreateGameObject(name, parent);
    if (parent)
        go->transform()->SetLocalPosition(position);
    else
        go->transform()->SetPosition(position);
    go->transform()->SetLocalEulerAngles({CAMERA_PITCH, 0, 0});
    auto* cam = go->AddComponent<kw::Camera>();
    cam->fieldOfView = fov;
    cam->farClipPlane = 200;
    cam->depth = depth;
    return go;
}

// The main camera stands still; the rotating camera hangs on the pivot the drag turns, so the drag shows
// only while it is switched on. The wide and the store cameras are off until they are wanted.
Cameras BuildCameras(kw::Scene& scene) {
    Cameras c;
    // Stands at the middle of the machine, so turning it swings the attached camera around the
    // stage.
    kw::GameObject* rot = scene.CreateGameObject("Mouse_Rot");
    rot->transform()->SetPosition(PIVOT);
    c.pivot = rot->transform();

    kw::GameObject* main = CameraObject(scene, "Main Camera", nullptr, PIVOT + CAMERA_OFFSET, 60, 0);
    main->SetTag("MainCamera");
    c.main = main->GetComponent<kw::Camera>();

    // A quarter further out than the main camera, at 2.375 up and 21.875 in front, with a wider
    // view of 66 degrees. Cor_Door switches it on while the doors are open.
    c.full = CameraObject(scene, "Full_Cam", nullptr, PIVOT + CAMERA_OFFSET * 1.25f, 66, 1);
    c.full->GetComponent<kw::Camera>()->backgroundColor = {0.98f, 0.55f, 0.62f};
    c.full->SetActive(false);

    // With the pivot unturned this is the same view as the main camera's: same offset, pitch and
    // field of view. Its depth is higher, as the main camera is not switched off here.
    c.rotating = CameraObject(scene, "Rot_Cam", c.pivot, CAMERA_OFFSET, 60, 2);
    c.rotating->GetComponent<kw::Camera>()->backgroundColor = {0.55f, 0.75f, 0.95f};
    c.rotating->SetActive(false);

    // The same offset as at the machine, applied to STORE_PLACE, 80 units to the side.
    c.store = CameraObject(scene, "Store_Cam", nullptr, STORE_PLACE + CAMERA_OFFSET, 60, 3);
    c.store->GetComponent<kw::Camera>()->backgroundColor = {0.99f, 0.9f, 0.75f};
    c.store->SetActive(false);
    return c;
}

// Collects what the builders make and the controller needs. The arrays are in the controller's
// index order, and each builder fills its own part.
struct Hud {
    kw::GameObject* canvas = nullptr;
    std::array<kw::UI::Button*, 4> boosts{};
    kw::UI::Button* fever = nullptr;
    kw::UI::Button* camRotate = nullptr;
    kw::UI::Button* settings = nullptr;
    kw::GameObject* settingPanel = nullptr;
    kw::GameObject* orderPanel = nullptr;
    kw::UI::Button* storeButton = nullptr;
    kw::GameObject* storeCanvas = nullptr;
    kw::UI::Button* machineButton = nullptr;
    kw::UI::Text* money = nullptr;
    kw::GameObject* mpsPanel = nullptr;
    kw::UI::Button* next = nullptr;
    kw::UI::Button* previous = nullptr;
    std::array<kw::UI::Button*, 3> upgrades{};
    kw::GameObject* tapHint = nullptr;
    kw::GameObject* feverBanner = nullptr;
};

void BuildTopBar(kw::Scene& scene, kw::Transform* canvas, Hud& hud) {
    kw::Transform* bar =
        Panel(scene, "Top_Bar", canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 180}}, PANEL)->transform();
    kw::Transform* moneyBox =
        Panel(scene, "Money", bar, At({0.5f, 0.5f}, {0, -4}, {560, 132}), {0.16f, 0.1f, 0.05f, 0.85f})
            ->transform();
    Panel(scene, "Coin", moneyBox, At({0, 0.5f}, {70, 0}, {84, 84}), GOLD);
    // Leaves room for the coin: in the 560 wide box the text is 420 wide and shifted by 60, so it
    // runs from 130 to 550, while the coin ends at 112.
    hud.money = Label(scene, "Money_Text", moneyBox, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-140, -16}},
                      "0", 96, GOLD);

    // Children 0 to 5 are the stage buttons; a group of three shares the three places.
    hud.mpsPanel = UiNode(scene, "MPS_Panel", canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -196}, {0, 124}});
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
        // Stages 0 and 3 get -350, 1 and 4 get 0, 2 and 5 get 350. Buttons 330 wide leave gaps of
        // 20 and fill 1030 of the 1080 units. Stages that share a place never show together, as
        // SetStageButtons hides one group.
        const float x = (float(i % GameManager::STAGE_GROUP_SIZE) - 1) * 350;
        kw::UI::Button* b = MakeButton(scene, "Stage_Button_" + std::to_string(i), hud.mpsPanel->transform(),
                                       At({0.5f, 0.5f}, {x, 0}, {330, 124}), STAGE_FACE);
        b->disabledColor = {1.0f, 0.8f, 0.35f, 1.0f}; // the stage on screen reads as lit, not greyed out
        Label(scene, "MPS_Text", b->transform(), {{0, 0}, {1, 0.58f}, {0.5f, 0.5f}, {0, 0}, {-20, -6}}, "0/s",
              46, INK);
        Label(scene, "Name", b->transform(), {{0, 0.55f}, {1, 1}, {0.5f, 0.5f}, {0, -4}, {-20, -4}},
              "第" + std::to_string(i + 1) + "关", 36, {0.45f, 0.3f, 0.2f});
    }
}

// The two arrows mirror each other, their centres 128 from the edge and 110 to either side, which
// leaves a margin of 18. SetArrowButtons hides the next one on the last stage and the previous one
// on the first.
void BuildArrows(kw::Scene& scene, kw::Transform* canvas, Hud& hud) {
    hud.next =
        MakeButton(scene, "NextLevel_Button", canvas, At({1, 0.5f}, {-128, 250}, {220, 190}), ARROW_FACE);
    // Starts empty and is filled by Check_Level_Price, which empties it again on stages that are
    // free to leave.
    Label(scene, "Price", hud.next->transform(), {{0, 0}, {1, 0.45f}, {0.5f, 0.5f}, {0, 6}, {-16, 0}}, "", 44,
          CREAM);
    Label(scene, "Arrow", hud.next->transform(), {{0, 0.42f}, {1, 1}, {0.5f, 0.5f}, {0, -4}, {-16, -8}},
          "下一关 ➜", 44, CREAM);

    hud.previous =
        MakeButton(scene, "Previous_Button", canvas, At({0, 0.5f}, {128, 250}, {220, 190}), ARROW_FACE);
    Label(scene, "Arrow", hud.previous->transform(), Fill({16, 16}), "⬅ 上一关", 44, CREAM);
}

// The order popcorn, income, object is the index order of Upgrade_Button and of the price texts,
// so it must not change on its own.
void BuildUpgrades(kw::Scene& scene, kw::Transform* canvas, Hud& hud) {
    kw::Transform* bar =
        Panel(scene, "Upgrade_Bar", canvas, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 330}}, PANEL)
            ->transform();
    const char* names[3] = {"Popcorn_Button", "Income_Button", "Object_Button"};
    for (int i = 0; i < 3; ++i) {
        // The same three columns as the stage buttons: centres 350 apart, each 330 wide.
        kw::UI::Button* b = MakeButton(scene, names[i], bar,
                                       At({0.5f, 0.5f}, {(float(i) - 1) * 350, 0}, {330, 270}), BUTTON_FACE);
        hud.upgrades[i] = b;
        kw::Transform* t = b->transform();
        // Child 0 is the price on every upgrade button.
        Label(scene, "Price", t, {{0, 0}, {1, 0.34f}, {0.5f, 0.5f}, {0, 10}, {-24, 0}}, "", 54, INK);
        if (i == 0) {
            // Child 1, whose text SetArrowButtons replaces for each stage. The ad icon after it is
            // child 2, which Check_Button keeps off.
            Label(scene, "Label", t, {{0, 0.4f}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {-24, -16}}, "添加爆米花", 48,
                  INK);
            Panel(scene, "Ad_Icon", t, At({1, 1}, {-26, -26}, {44, 44}), {0.9f, 0.2f, 0.2f})
                ->gameObject()
                ->SetActive(false);
        } else if (i == 1) {
            // Child 1 of this button, so the label comes second and the ad icon is child 3.
            // Check_Button changes the picture of this line together with the button's face.
            kw::Transform* line =
                Panel(scene, "Income", t, {{0, 0.36f}, {1, 0.64f}, {0.5f, 0.5f}, {0, 0}, {-30, -4}},
                      {1, 1, 1, 0.55f})
                    ->transform();
            Label(scene, "Income_Text", line, Fill({10, 4}), "", 40, INK);
            Label(scene, "Label", t, {{0, 0.66f}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {-24, -10}}, "增加收益", 46,
                  INK);
            Panel(scene, "Ad_Icon", t, At({1, 1}, {-26, -26}, {44, 44}), {0.9f, 0.2f, 0.2f})
                ->gameObject()
                ->SetActive(false);
        } else {
            // This button has no ad icon, which is why Check_Button hides only two.
            Label(scene, "Label", t, {{0, 0.4f}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {-24, -16}}, "添加机器", 48,
                  INK);
        }
    }
}

// Boost buttons park beyond the right edge and slide in one at a time; the order panel parks beyond the
// left edge. Children keep the indices the controller looks them up by.
void BuildPlayWidgets(kw::Scene& scene, kw::Transform* canvas, Hud& hud) {
    // This order is the index order of RV_Button_Group. The stage code relies on element 2 being
    // the super fever boost.
    const char* boostNames[4] = {"RV_Spawn", "RV_Income", "RV_Super_Fever", "RV_GoldPop"};
    for (int i = 0; i < 4; ++i) {
        // Parked with its centre 130 beyond the right edge and 110 to either side, so its left
        // edge stays 20 units off screen.
        kw::UI::Button* b = MakeButton(scene, boostNames[i], canvas, At({1, 0.5f}, {130, -60}, {220, 220}),
                                       {0.35f, 0.6f, 1.0f});
        hud.boosts[i] = b;
        Label(scene, "Label", b->transform(), {{0, 0}, {1, 0.4f}, {0.5f, 0.5f}, {0, 8}, {-16, 0}}, "", 40,
              CREAM);
        kw::UI::Image* ring = Panel(scene, "Ring", b->transform(), At({0.5f, 1}, {0, -70}, {110, 110}), GOLD);
        ring->type = 3;
        ring->fillMethod = 4;
        ring->fillOrigin = 2;
        // Neither the ring nor the ad icon takes touches, so a press on them is left to the button
        // underneath.
        ring->raycastTarget = false;
        Panel(scene, "Ad_Icon", b->transform(), At({1, 1}, {-24, -24}, {44, 44}), {0.9f, 0.2f, 0.2f})
            ->raycastTarget = false;
    }

    hud.fever =
        MakeButton(scene, "Auto_Button", canvas, At({0.5f, 0}, {0, 460}, {440, 140}), {0.98f, 0.35f, 0.45f});
    Label(scene, "Text", hud.fever->transform(), Fill({20, 10}), "FEVER!", 76, CREAM);
    // Stays off until Check_Button finds the fever gauge full.
    hud.fever->gameObject()->SetActive(false);

    hud.camRotate =
        MakeButton(scene, "Cam_Rotate_Button", canvas, At({0, 1}, {90, -340}, {140, 110}), STAGE_FACE);
    Label(scene, "Text", hud.camRotate->transform(), Fill({10, 10}), "360°", 44, INK);
    hud.settings =
        MakeButton(scene, "Setting_Button", canvas, At({1, 1}, {-90, -340}, {140, 110}), STAGE_FACE);
    Label(scene, "Text", hud.settings->transform(), Fill({10, 10}), "设置", 44, INK);
    // Placed 130 under the settings button, which at a height of 110 leaves a gap of 20.
    hud.storeButton =
        MakeButton(scene, "Store_Button", canvas, At({1, 1}, {-90, -470}, {140, 110}), STAGE_FACE);
    Label(scene, "Text", hud.storeButton->transform(), Fill({10, 10}), "商店", 44, INK);

    // Child 0 its title, 1 the close button, 2 the sound switch, 3 the vibration switch.
    kw::UI::Image* panel =
        Panel(scene, "Setting_Panel", canvas, At({0.5f, 0.5f}, {0, 80}, {760, 620}), CREAM);
    hud.settingPanel = panel->gameObject();
    Label(scene, "Title", panel->transform(), At({0.5f, 1}, {0, -80}, {600, 90}), "设置", 64, INK);
    kw::UI::Button* close =
        MakeButton(scene, "Close", panel->transform(), At({1, 1}, {-60, -60}, {90, 90}), ARROW_FACE);
    Label(scene, "Text", close->transform(), Fill({8, 8}), "X", 52, CREAM);
    const char* switches[2] = {"声音", "震动"};
    // The first pass makes the sound row at 40, the second the vibration row at -130. Made after
    // the title and the close button, they become children 2 and 3.
    for (int i = 0; i < 2; ++i) {
        kw::GameObject* row = UiNode(scene, i == 0 ? "Sound_Toggle" : "Vibe_Toggle", panel->transform(),
                                     At({0.5f, 0.5f}, {0, 40 - 170.0f * i}, {600, 130}));
        row->AddComponent<kw::UI::Image>()->color = {1, 1, 1, 0.6f};
        auto* toggle = row->AddComponent<kw::UI::Toggle>();
        Label(scene, "Label", row->transform(), At({0, 0.5f}, {170, 0}, {300, 100}), switches[i], 56, INK);
        Panel(scene, "Box", row->transform(), At({1, 0.5f}, {-90, 0}, {100, 100}), {0.85f, 0.85f, 0.85f});
        // Lies on the same spot as the box but is smaller, 70 against 100, so the box frames it.
        // It has to be made after the box to lie on top.
        kw::UI::Image* check =
            Panel(scene, "Check", row->transform(), At({1, 0.5f}, {-90, 0}, {70, 70}), ARROW_FACE);
        // The switch is tied to the check mark only, so the box and the label stay visible in both
        // states.
        toggle->graphic = check->gameObject();
    }
    hud.settingPanel->SetActive(false);

    // Parked with its centre 210 left of the edge and 200 to either side, so it is hidden with 10
    // units to spare. Moving it right by the 417 that the order code adds would put its left edge
    // 7 inside the screen.
    kw::UI::Image* order = Panel(scene, "Order_Panel", canvas, At({0, 0.5f}, {-210, -60}, {400, 330}), PANEL);
    hud.orderPanel = order->gameObject();
    kw::Transform* o = order->transform();
    // Has to start off: OrderStep takes its being off as the sign that the completion has not been
    // shown yet.
    Panel(scene, "Check_Img", o, At({1, 1}, {-40, -40}, {60, 60}), ARROW_FACE)
        ->gameObject()
        ->SetActive(false);
    kw::UI::Text* goal = Label(scene, "Goal", o, At({0.5f, 1}, {0, -60}, {360, 70}), "", 44, CREAM);
    // A child of the goal text, so it moves and hides with it. OrderStep fills it from 0 to 1 when
    // the order is done.
    kw::UI::Image* line =
        Panel(scene, "Check_Line", goal->transform(), At({0.5f, 0}, {0, -10}, {340, 12}), GOLD);
    line->type = 3;
    line->fillAmount = 0;
    Label(scene, "Progress", o, At({0.5f, 0.5f}, {0, 0}, {360, 70}), "", 48, CREAM);
    Label(scene, "Reward", o, At({0.5f, 0}, {0, 110}, {360, 60}), "", 40, GOLD);
    // Covers the place of the reward line: the button reaches from 25 to 135 above the panel's
    // lower edge, the reward from 80 to 140. OrderStep therefore hides the progress and the reward
    // before it shows the button.
    kw::UI::Button* receive =
        MakeButton(scene, "Recive_Button", o, At({0.5f, 0}, {0, 80}, {340, 110}), ARROW_FACE);
    Label(scene, "Text", receive->transform(), Fill({10, 10}), "", 44, CREAM);
    receive->gameObject()->SetActive(false);
}

// The store view: its own canvas with the way back to the machine. What it sells comes with the store.
void BuildStoreHud(kw::Scene& scene, Hud& hud) {
    // A canvas of its own, so the store view can be switched on and off as a whole, apart from the
    // main HUD.
    hud.storeCanvas = scene.CreateGameObject("Store_Canvas");
    hud.storeCanvas->AddComponent<kw::RectTransform>();
    hud.storeCanvas->AddComponent<kw::Canvas>();
    kw::Transform* canvas = hud.storeCanvas->transform();
    kw::Transform* bar =
        Panel(scene, "Top_Bar", canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 180}}, PANEL)->transform();
    Label(scene, "Title", bar, Fill({20, 20}), "商店", 80, GOLD);
    // The only button made on this canvas, and so the way out of the store view.
    hud.machineButton =
        MakeButton(scene, "Machine_Button", canvas, At({0.5f, 0}, {0, 160}, {420, 150}), ARROW_FACE);
    Label(scene, "Text", hud.machineButton->transform(), Fill({16, 16}), "⬅ 机器", 56, CREAM);
    hud.storeCanvas->SetActive(false);
}

// Creates the canvas first, since each builder hangs its nodes on it. The hint is made before the
// bars and buttons and so lies under them where they meet.
void BuildHud(kw::Scene& scene, Hud& hud) {
    hud.canvas = scene.CreateGameObject("Main_Canvas");
    hud.canvas->AddComponent<kw::RectTransform>();
    hud.canvas->AddComponent<kw::Canvas>();
    kw::Transform* canvas = hud.canvas->transform();

    // The tap hint sits low, over the goal, where a thumb rests; the spawner shows and hides it.
    kw::UI::Image* hint =
        Panel(scene, "TapToSpawn_Img", canvas, At({0.5f, 0}, {0, 430}, {420, 104}), {1, 1, 1, 0.82f});
    // The hint asks for a tap on the screen, so it must not catch that tap itself.
    hint->raycastTarget = false;
    Label(scene, "Text", hint->transform(), Fill({20, 10}), "点击屏幕", 56, {0.85f, 0.35f, 0.1f});
    hud.tapHint = hint->gameObject();

    BuildTopBar(scene, canvas, hud);
    BuildArrows(scene, canvas, hud);
    BuildUpgrades(scene, canvas, hud);
    BuildPlayWidgets(scene, canvas, hud);

    // Belongs to the open doors: Cor_Door switches it on and off together with Fever_Effect.
    kw::UI::Image* banner = Panel(scene, "Fever_Img_Group", canvas, At({0.5f, 0.5f}, {0, 520}, {640, 140}),
                                  {0.95f, 0.25f, 0.4f, 0.85f});
    banner->raycastTarget = false;
    Label(scene, "Text", banner->transform(), Fill({20, 10}), "FEVER", 96, CREAM);
    hud.feverBanner = banner->gameObject();
    hud.feverBanner->SetActive(false);
}

} // namespace

// Everything the controller points to is made first; the controller comes last and is switched on
// at the very end.
void GameScene::Build(kw::Scene& scene) {
    const Cameras cams = BuildCameras(scene);

    kw::GameObject* sun = scene.CreateGameObject("Directional Light");
    sun->transform()->SetEulerAngles({48, -35, 0});
    auto* light = sun->AddComponent<kw::Light>();
    light->intensity = 1.05f;

    // Far below every stage: what falls out of a machine lands here and goes back to its pool.
    kw::GameObject* floor = Block(scene, "Limit_Floor", nullptr, {0, -4, 0}, {80, 1, 80}, {0.3f, 0.3f, 0.3f});
    // Block adds no collider, so the floor needs this one for pieces to land on it.
    floor->AddComponent<kw::BoxCollider>();
    floor->AddComponent<Limit_Floor>();

    // Lies 20 units down, well under the catch floor, so texts waiting there are out of the
    // cameras' sight. The pool for texts in use stays at the origin.
    kw::Transform* waiting = scene.CreateGameObject("Floating_Waiting_Pool")->transform();
    waiting->SetPosition({0, -20, 0});
    kw::Transform* using_ = scene.CreateGameObject("Floating_Using_Pool")->transform();

    kw::GameObject* feverEffect = scene.CreateGameObject("Fever_Effect");
    feverEffect->transform()->SetPosition({0, 9, -1.5f});
    auto* sparks = feverEffect->AddComponent<kw::ParticleSystem>();
    sparks->startColor = {1.0f, 0.85f, 0.3f};
    // Off until the doors open; Cor_Door shows it with the banner.
    feverEffect->SetActive(false);

    Hud hud;
    BuildHud(scene, hud);
    BuildStoreHud(scene, hud);

    // AskForReview finds it through its instance, not through a field of the controller, so it
    // only has to exist in the scene.
    scene.CreateGameObject("CustomReviewManager")->AddComponent<CustomReviewManager>();
    auto* store = scene.CreateGameObject("StoreManager")->AddComponent<StoreManager>();

    // Inactive while its fields are set, so that both components wake with the scene's values.
    kw::GameObject* controller = scene.CreateGameObject("GameManager");
    controller->SetActive(false);
    auto* gm = controller->AddComponent<GameManager>();
    // On the same object as the controller, so it wakes with it. SetStage and SaveProgress reach
    // it through DataManager::instance.
    controller->AddComponent<DataManager>();
    for (int i = 0; i < 3; ++i)
        controller->AddComponent<kw::AudioPlayer>();
    // The drag turns this pivot, not a camera, so only the rotating camera follows it.
    gm->Mouse_Rot = cams.pivot;
    // SetStage paints the stage's background colour on this camera alone; the others keep the
    // colours given in BuildCameras.
    gm->_maincam = cams.main;
    gm->Rot_Cam = cams.rotating;
    gm->Store_Cam = cams.store;
    gm->Full_Cam = cams.full;
    gm->TapToSpawn_Img = hud.tapHint;
    gm->Money_Text = hud.money;
    gm->MPS_Panel = hud.mpsPanel;
    gm->NextLevel_Button = hud.next;
    gm->Previous_Button = hud.previous;
    // Copied index by index, so the order set in BuildUpgrades is the one that Check_Button and
    // Check_Level_Price work with.
    for (int i = 0; i < 3; ++i)
        gm->Upgrade_Button[i] = hud.upgrades[i];
    for (int i = 0; i < 4; ++i)
        gm->RV_Button_Group[i] = hud.boosts[i];
    gm->Auto_Button = hud.fever;
    gm->Cam_Rotate_Button = hud.camRotate;
    gm->Setting_Button = hud.settings;
    gm->Setting_Panel = hud.settingPanel;
    gm->Order_Panel = hud.orderPanel;
    gm->Main_Canvas = hud.canvas;
    gm->Store_Canvas = hud.storeCanvas;
    gm->Store_Button = hud.storeButton;
    gm->Machine_Button = hud.machineButton;
    gm->_storemanager = store;
    gm->Floating_Waiting_Pool = waiting;
    gm->Floating_Using_Pool = using_;
    gm->Fever_Img_Group = hud.feverBanner;
    gm->Fever_Effect = feverEffect;
    // Orders are part of this game: a tap, make or dye order every minute.
    gm->isRV_Hide = false;
    // The two lists are read with one index: entry 2 asks for 100 taps, or for 300 pieces made or
    // dyed, and pays three times the base reward. Order_Func offers no order when the spawn list
    // is shorter than this one.
    gm->Tap_Count = {30, 60, 100};
    gm->Spawn_Count = {100, 200, 300};
    // Has to remain the last step: a field set after it would be missing when the components wake.
    controller->SetActive(true);
}

} // namespace game
