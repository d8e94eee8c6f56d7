#include "platform/standins/InGameAdBoard.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/standins/InGameAdStandIn.h"
#include "platform/ui/BuiltinSprites.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kw {

namespace {
// Canvas units per world unit of the face.
constexpr float UNITS = 200;
struct Picture {
    Color back, band;
    const char* title;
    const char* line;
};
const Picture PICTURES[] = {
    {{0.98f, 0.55f, 0.25f}, {0.2f, 0.18f, 0.3f}, "Maple Rocket", "Fly higher · Play free"},
    {{0.3f, 0.7f, 0.45f}, {1, 1, 1}, "Pixel Orchard", "Grow your forest"},
    {{0.35f, 0.45f, 0.9f}, {1, 0.85f, 0.3f}, "Cloudberry Bank", "Sweet savings"},
};

GameObject* Child(GameObject* parent, const std::string& name, Vector2 amin, Vector2 amax, Vector2 pos,
                  Vector2 size) {
    GameObject* go = parent->scene()->CreateGameObject(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = amin;
    rt->anchorMax = amax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}
} // namespace

void InGameAdBoard::Awake() {
    // The board draws what our own in-game ad stand-in shows; it is found once, when the board is made.
    _sdk = std::dynamic_pointer_cast<InGameAdStandIn>(ServiceRegistry::InGameAds());
    const Picture& p = PICTURES[unsigned(advertiser) % std::size(PICTURES)];
    // Just in front of the face (the board is a unit box).
    Canvas* canvas = FaceCanvas("AdPicture", -0.6f);
    GameObject* go = canvas->gameObject();
    canvas->onlyWorldCamera = true;
    _canvas = canvas;
    auto* back = Child(go, "Back", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Image>();
    back->color = p.back;
    back->raycastTarget = false;
    auto* band = Child(go, "Band", {0, 0}, {1, 0.34f}, {0, 0}, {0, 0})->AddComponent<UI::Image>();
    band->color = p.band;
    band->raycastTarget = false;
    auto* title = Child(go, "Title", {0, 0.34f}, {1, 1}, {0, 0}, {-30, -20})->AddComponent<UI::Text>();
    title->text = p.title;
    title->fontSize = 64;
    title->bold = true;
    title->resizeTextForBestFit = true;
    title->resizeTextMaxSize = 64;
    title->color = {1, 1, 1};
    auto* line = Child(go, "Line", {0, 0}, {1, 0.34f}, {0, 0}, {-30, -10})->AddComponent<UI::Text>();
    line->text = p.line;
    line->fontSize = 36;
    line->resizeTextForBestFit = true;
    line->resizeTextMaxSize = 36;
    line->color = p.back;
    auto* tag = Child(go, "Tag", {1, 1}, {1, 1}, {-40, -26}, {60, 34})->AddComponent<UI::Image>();
    tag->color = {1, 0.8f, 0.2f};
    tag->sprite = BuiltinSprites::ROUNDED_SMALL;
    tag->type = 1;
    auto* tagText =
        Child(tag->gameObject(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Text>();
    tagText->text = "Ad";
    tagText->fontSize = 24;
    tagText->color = {0.2f, 0.15f, 0.1f};
    go->SetActive(false);
    MakeSlot();
}

Canvas* InGameAdBoard::FaceCanvas(const char* name, float z) {
    GameObject* go = gameObject()->scene()->CreateGameObject(name, transform());
    go->transform()->SetLocalPosition({0, 0, z});
    const Vector3 s = transform()->lossyScale();
    go->transform()->SetLocalScale({1 / (UNITS * s.x), 1 / (UNITS * s.y), 1});
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = 2;
    canvas->worldSize = {size.x * UNITS, size.y * UNITS};
    return canvas;
}

// What the board shows while no ad is up: a quiet dark slot with a dimmed tag, not a bare white face.
void InGameAdBoard::MakeSlot() {
    _slot = FaceCanvas("AdSlot", -0.55f);
    GameObject* go = _slot->gameObject();
    auto* back = Child(go, "Back", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Image>();
    back->color = {0.17f, 0.15f, 0.24f};
    back->raycastTarget = false;
    auto* inner = Child(go, "Inner", {0, 0}, {1, 1}, {0, 0}, {-24, -24})->AddComponent<UI::Image>();
    inner->color = {0.24f, 0.21f, 0.33f};
    inner->sprite = BuiltinSprites::ROUNDED_SMALL;
    inner->type = 1;
    inner->raycastTarget = false;
    auto* tag = Child(go, "Tag", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {90, 50})->AddComponent<UI::Image>();
    tag->color = {0.36f, 0.32f, 0.48f};
    tag->sprite = BuiltinSprites::ROUNDED_SMALL;
    tag->type = 1;
    tag->raycastTarget = false;
    auto* tagText =
        Child(tag->gameObject(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Text>();
    tagText->text = "Ad";
    tagText->fontSize = 30;
    tagText->bold = true;
    tagText->color = {0.62f, 0.58f, 0.78f};
}

void InGameAdBoard::LateUpdate() {
    const std::shared_ptr<InGameAdStandIn> sdk = _sdk.lock();
    Camera* camera = sdk && sdk->Running() ? sdk->CurrentCamera() : nullptr;
    if (!_canvas) return;
    _canvas->worldCamera = camera;
    if (_canvas->gameObject()->activeSelf() != bool(camera)) _canvas->gameObject()->SetActive(bool(camera));
    if (_slot && _slot->gameObject()->activeSelf() == bool(camera)) _slot->gameObject()->SetActive(!camera);
}

bool InGameAdBoard::Showing() const {
    return _canvas && _canvas->gameObject()->activeSelf();
}
Camera* InGameAdBoard::ShownFor() const {
    return Showing() ? _canvas->worldCamera.Get() : nullptr;
}

void RegisterInGameAdBoardType() {
    ComponentRegistry::Register<InGameAdBoard>("InGameAdBoard")
        .Field("size", &InGameAdBoard::size)
        .Field("advertiser", &InGameAdBoard::advertiser);
}

} // namespace kw
