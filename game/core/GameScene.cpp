#include "game/core/GameScene.h"

#include "game/core/GameManager.h"
#include "game/machine/Limit_Floor.h"
#include "game/save/DataManager.h"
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

struct Layout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
};

Layout Fill(Vector2 inset = {0, 0}) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-inset.x, -inset.y}};
}

Layout At(Vector2 anchor, Vector2 position, Vector2 size) {
    return {anchor, anchor, {0.5f, 0.5f}, position, size};
}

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

kw::UI::Button* MakeButton(kw::Scene& scene, const std::string& name, kw::Transform* parent, const Layout& l,
                           Color face) {
    kw::UI::Image* image = Panel(scene, name, parent, l, face);
    auto* button = image->gameObject()->AddComponent<kw::UI::Button>();
    button->targetGraphic = image;
    return button;
}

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

kw::Camera* BuildCameras(kw::Scene& scene, kw::Transform*& pivot, kw::GameObject*& fullCam) {
    kw::GameObject* rot = scene.CreateGameObject("Mouse_Rot");
    rot->transform()->SetPosition(PIVOT);
    pivot = rot->transform();

    kw::GameObject* camObject = scene.CreateGameObject("Main Camera", pivot);
    camObject->SetTag("MainCamera");
    camObject->transform()->SetLocalPosition(CAMERA_OFFSET);
    camObject->transform()->SetLocalEulerAngles({CAMERA_PITCH, 0, 0});
    auto* cam = camObject->AddComponent<kw::Camera>();
    cam->fieldOfView = 60;
    cam->farClipPlane = 200;

    // The wide view shown while a stage's doors are open; off until then.
    fullCam = scene.CreateGameObject("Full_Cam", pivot);
    fullCam->SetActive(false);
    fullCam->transform()->SetLocalPosition(CAMERA_OFFSET * 1.25f);
    fullCam->transform()->SetLocalEulerAngles({CAMERA_PITCH, 0, 0});
    auto* wide = fullCam->AddComponent<kw::Camera>();
    wide->fieldOfView = 66;
    wide->depth = 1;
    wide->backgroundColor = {0.98f, 0.55f, 0.62f};
    return cam;
}

struct Hud {
    kw::GameObject* canvas = nullptr;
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
    hud.money = Label(scene, "Money_Text", moneyBox, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {60, 0}, {-140, -16}},
                      "0", 96, GOLD);

    // Children 0 to 5 are the stage buttons; a group of three shares the three places.
    hud.mpsPanel = UiNode(scene, "MPS_Panel", canvas, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -196}, {0, 124}});
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i) {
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

void BuildArrows(kw::Scene& scene, kw::Transform* canvas, Hud& hud) {
    hud.next =
        MakeButton(scene, "NextLevel_Button", canvas, At({1, 0.5f}, {-128, 250}, {220, 190}), ARROW_FACE);
    Label(scene, "Price", hud.next->transform(), {{0, 0}, {1, 0.45f}, {0.5f, 0.5f}, {0, 6}, {-16, 0}}, "", 44,
          CREAM);
    Label(scene, "Arrow", hud.next->transform(), {{0, 0.42f}, {1, 1}, {0.5f, 0.5f}, {0, -4}, {-16, -8}},
          "下一关 ➜", 44, CREAM);

    hud.previous =
        MakeButton(scene, "Previous_Button", canvas, At({0, 0.5f}, {128, 250}, {220, 190}), ARROW_FACE);
    Label(scene, "Arrow", hud.previous->transform(), Fill({16, 16}), "⬅ 上一关", 44, CREAM);
}

void BuildUpgrades(kw::Scene& scene, kw::Transform* canvas, Hud& hud) {
    kw::Transform* bar =
        Panel(scene, "Upgrade_Bar", canvas, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 330}}, PANEL)
            ->transform();
    const char* names[3] = {"Popcorn_Button", "Income_Button", "Object_Button"};
    for (int i = 0; i < 3; ++i) {
        kw::UI::Button* b = MakeButton(scene, names[i], bar,
                                       At({0.5f, 0.5f}, {(float(i) - 1) * 350, 0}, {330, 270}), BUTTON_FACE);
        hud.upgrades[i] = b;
        kw::Transform* t = b->transform();
        // Child 0 is the price on every upgrade button.
        Label(scene, "Price", t, {{0, 0}, {1, 0.34f}, {0.5f, 0.5f}, {0, 10}, {-24, 0}}, "", 54, INK);
        if (i == 0) {
            Label(scene, "Label", t, {{0, 0.4f}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {-24, -16}}, "添加爆米花", 48,
                  INK);
            Panel(scene, "Ad_Icon", t, At({1, 1}, {-26, -26}, {44, 44}), {0.9f, 0.2f, 0.2f})
                ->gameObject()
                ->SetActive(false);
        } else if (i == 1) {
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
            Label(scene, "Label", t, {{0, 0.4f}, {1, 1}, {0.5f, 0.5f}, {0, -6}, {-24, -16}}, "添加机器", 48,
                  INK);
        }
    }
}

void BuildHud(kw::Scene& scene, Hud& hud) {
    hud.canvas = scene.CreateGameObject("Main_Canvas");
    hud.canvas->AddComponent<kw::RectTransform>();
    hud.canvas->AddComponent<kw::Canvas>();
    kw::Transform* canvas = hud.canvas->transform();

    // The tap hint sits low, over the goal, where a thumb rests; the spawner shows and hides it.
    kw::UI::Image* hint =
        Panel(scene, "TapToSpawn_Img", canvas, At({0.5f, 0}, {0, 430}, {420, 104}), {1, 1, 1, 0.82f});
    hint->raycastTarget = false;
    Label(scene, "Text", hint->transform(), Fill({20, 10}), "点击屏幕", 56, {0.85f, 0.35f, 0.1f});
    hud.tapHint = hint->gameObject();

    BuildTopBar(scene, canvas, hud);
    BuildArrows(scene, canvas, hud);
    BuildUpgrades(scene, canvas, hud);

    kw::UI::Image* banner = Panel(scene, "Fever_Img_Group", canvas, At({0.5f, 0.5f}, {0, 520}, {640, 140}),
                                  {0.95f, 0.25f, 0.4f, 0.85f});
    banner->raycastTarget = false;
    Label(scene, "Text", banner->transform(), Fill({20, 10}), "FEVER", 96, CREAM);
    hud.feverBanner = banner->gameObject();
    hud.feverBanner->SetActive(false);
}

} // namespace

void GameScene::Build(kw::Scene& scene) {
    kw::Transform* pivot = nullptr;
    kw::GameObject* fullCam = nullptr;
    kw::Camera* cam = BuildCameras(scene, pivot, fullCam);

    kw::GameObject* sun = scene.CreateGameObject("Directional Light");
    sun->transform()->SetEulerAngles({48, -35, 0});
    auto* light = sun->AddComponent<kw::Light>();
    light->intensity = 1.05f;

    // Far below every stage: what falls out of a machine lands here and goes back to its pool.
    kw::GameObject* floor = Block(scene, "Limit_Floor", nullptr, {0, -4, 0}, {80, 1, 80}, {0.3f, 0.3f, 0.3f});
    floor->AddComponent<kw::BoxCollider>();
    floor->AddComponent<Limit_Floor>();

    kw::Transform* waiting = scene.CreateGameObject("Floating_Waiting_Pool")->transform();
    waiting->SetPosition({0, -20, 0});
    kw::Transform* using_ = scene.CreateGameObject("Floating_Using_Pool")->transform();

    kw::GameObject* feverEffect = scene.CreateGameObject("Fever_Effect");
    feverEffect->transform()->SetPosition({0, 9, -1.5f});
    auto* sparks = feverEffect->AddComponent<kw::ParticleSystem>();
    sparks->startColor = {1.0f, 0.85f, 0.3f};
    feverEffect->SetActive(false);

    Hud hud;
    BuildHud(scene, hud);

    // Inactive while its fields are set, so that both components wake with the scene's values.
    kw::GameObject* controller = scene.CreateGameObject("GameManager");
    controller->SetActive(false);
    auto* gm = controller->AddComponent<GameManager>();
    controller->AddComponent<DataManager>();
    gm->Mouse_Rot = pivot;
    gm->_maincam = cam;
    gm->TapToSpawn_Img = hud.tapHint;
    gm->Money_Text = hud.money;
    gm->MPS_Panel = hud.mpsPanel;
    gm->NextLevel_Button = hud.next;
    gm->Previous_Button = hud.previous;
    for (int i = 0; i < 3; ++i)
        gm->Upgrade_Button[i] = hud.upgrades[i];
    gm->Floating_Waiting_Pool = waiting;
    gm->Floating_Using_Pool = using_;
    gm->Fever_Img_Group = hud.feverBanner;
    gm->Fever_Effect = feverEffect;
    gm->Full_Cam = fullCam;
    // No store in this build: its button is absent and goals report nothing to it.
    gm->isStore_Hide = true;
    controller->SetActive(true);
}

} // namespace game
