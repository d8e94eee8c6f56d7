#include "platform/standins/ReviewStandIn.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <string>

namespace kw {

namespace {

constexpr const char* TAG = "ReviewStandIn";
constexpr Color DIM{0, 0, 0, 0.55f};
constexpr Color CARD{1, 1, 1, 1};
constexpr Color INK{0.13f, 0.13f, 0.16f};
constexpr Color GREY_INK{0.42f, 0.42f, 0.46f};
constexpr Color STAR_OFF{0.82f, 0.82f, 0.85f};
constexpr Color STAR_ON{1.0f, 0.74f, 0.1f};
constexpr Color ACCENT{0.1f, 0.45f, 0.95f};

GameObject* Node(Scene& scene, const std::string& name, Transform* parent, Vector2 anchorMin,
                 Vector2 anchorMax, Vector2 position, Vector2 size) {
    GameObject* go = scene.CreateGameObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

UI::Image* Sliced(GameObject* go, const char* sprite, Color color) {
    auto* image = go->AddComponent<UI::Image>();
    image->sprite = sprite;
    image->type = 1;
    image->color = color;
    return image;
}

UI::Text* Label(GameObject* go, const std::string& text, int size, Color color) {
    auto* label = go->AddComponent<UI::Text>();
    label->text = text;
    label->fontSize = size;
    label->resizeTextMaxSize = size;
    label->color = color;
    label->wrap = false;
    return label;
}

} // namespace

struct ReviewStandIn::SheetState {
    Ref<GameObject> root;
    std::vector<Ref<UI::Text>> stars;
    Ref<UI::Button> submit;
    bool closed = false;
};

class ReviewStandIn::Request : public ReviewOperation {
  public:
    Request(double due, int error, ReviewInfo info) : _due(due), _error(error), _info(info) {}
    bool IsDone() const override { return Time::time >= _due; }
    int ErrorCode() const override { return _error; }
    ReviewInfo Info() const override { return _error == 0 ? _info : ReviewInfo{}; }

  private:
    double _due;
    int _error;
    ReviewInfo _info;
};

class ReviewStandIn::Launch : public ReviewOperation {
  public:
    Launch(std::shared_ptr<const SheetState> sheet, int error) : _sheet(std::move(sheet)), _error(error) {}
    // A sheet that was never shown, or that went with its scene, counts as closed.
    bool IsDone() const override { return !_sheet || _sheet->closed || !_sheet->root; }
    int ErrorCode() const override { return _error; }
    ReviewInfo Info() const override { return {}; }

  private:
    std::shared_ptr<const SheetState> _sheet;
    int _error;
};

class ReviewStandIn::Client : public IReviewClient {
  public:
    explicit Client(std::shared_ptr<ReviewStandIn> service) : _service(std::move(service)) {}
    std::shared_ptr<const ReviewOperation> RequestReviewFlow() override { return _service->StartRequest(); }
    std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override {
        return _service->StartLaunch(info);
    }

  private:
    std::shared_ptr<ReviewStandIn> _service;
};

std::shared_ptr<IReviewClient> ReviewStandIn::CreateClient() {
    return std::make_shared<Client>(shared_from_this());
}

std::shared_ptr<const ReviewOperation> ReviewStandIn::StartRequest() {
    ++_requests;
    const float latency = std::max(0.0f, _settings.latency);
    return std::make_shared<Request>(Time::time + latency, _settings.errorCode, ReviewInfo{_nextInfo++});
}

std::shared_ptr<const ReviewOperation> ReviewStandIn::StartLaunch(const ReviewInfo& info) {
    if (info.id == 0) {
        Log::Warning(TAG, "a review flow was launched without the info of a successful request");
        return std::make_shared<Launch>(nullptr, 0);
    }
    ++_launches;
    // One sheet at a time: a second launch waits on the sheet already shown.
    if (!_sheet || _sheet->closed || !_sheet->root) BuildSheet();
    return std::make_shared<Launch>(_sheet, 0);
}

GameObject* ReviewStandIn::Sheet() const {
    return _sheet && !_sheet->closed ? _sheet->root.Get() : nullptr;
}

void ReviewStandIn::BuildSheet() {
    _sheet = std::make_shared<SheetState>();
    _stars = 0;
    // On the top layer, above every canvas of the game, and across scene loads like the store's sheet.
    Canvas* layer = UISystem::Instance().TopLayer();
    Scene* scene = layer ? layer->gameObject()->scene() : nullptr;
    if (!scene) {
        Log::Warning(TAG, "no layer to show the rating sheet on; the launch completes at once");
        _sheet->closed = true;
        return;
    }
    GameObject* root = Node(*scene, SHEET_NAME, layer->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    _sheet->root = root;
    Transform* top = root->transform();

    // The dim layer catches presses, so the sheet is answered before the game's HUD is used again.
    Node(*scene, "Dim", top, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Image>()->color = DIM;
    Sliced(Node(*scene, "Shadow", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -58}, {960, 760}), "UI/Shadow",
           {0, 0, 0, 0.45f});
    GameObject* card = Node(*scene, "Card", top, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {900, 700});
    Sliced(card, "UI/Rounded", CARD);
    Transform* c = card->transform();
    Label(Node(*scene, "Title", c, {0.5f, 1}, {0.5f, 1}, {0, -90}, {820, 90}), "Enjoying the game?", 60, INK)
        ->bold = true;
    Label(Node(*scene, "Subtitle", c, {0.5f, 1}, {0.5f, 1}, {0, -170}, {820, 60}),
          "Tap a star to rate it on the store.", 38, GREY_INK);

    auto self = weak_from_this();
    for (int i = 0; i < STAR_COUNT; ++i) {
        GameObject* star = Node(*scene, "Star_" + std::to_string(i + 1), c, {0.5f, 0.5f}, {0.5f, 0.5f},
                                {(float(i) - 2) * 150, 20}, {140, 140});
        auto* hit = star->AddComponent<UI::Image>();
        hit->color = {1, 1, 1, 0}; // the glyph is the star; the square only takes the press
        auto* button = star->AddComponent<UI::Button>();
        button->targetGraphic = hit;
        button->onClick.AddListener([self, i] {
            if (auto s = self.lock()) s->Rate(i + 1);
        });
        GameObject* glyph = Node(*scene, "Glyph", star->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        _sheet->stars.push_back(Label(glyph, "★", 120, STAR_OFF));
    }

    GameObject* notNow = Node(*scene, "Not_Now", c, {0.5f, 0}, {0.5f, 0}, {-210, 110}, {360, 120});
    Sliced(notNow, "UI/Rounded", {0.93f, 0.93f, 0.95f});
    auto* notNowButton = notNow->AddComponent<UI::Button>();
    notNowButton->onClick.AddListener([self] {
        if (auto s = self.lock()) s->NotNow();
    });
    Label(Node(*scene, "Text", notNow->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Not now", 44, ACCENT);

    GameObject* submit = Node(*scene, "Submit", c, {0.5f, 0}, {0.5f, 0}, {210, 110}, {360, 120});
    Sliced(submit, "UI/Rounded", ACCENT);
    auto* submitButton = submit->AddComponent<UI::Button>();
    submitButton->interactable = false; // nothing to send until a star is chosen
    submitButton->onClick.AddListener([self] {
        if (auto s = self.lock()) s->Submit();
    });
    Label(Node(*scene, "Text", submit->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Submit", 44, CARD)
        ->bold = true;
    _sheet->submit = submitButton;
}

void ReviewStandIn::Rate(int stars) {
    if (!Sheet()) return;
    _stars = std::clamp(stars, 1, STAR_COUNT);
    PaintStars();
    if (_sheet->submit) _sheet->submit->interactable = true;
}

void ReviewStandIn::PaintStars() {
    for (int i = 0; i < int(_sheet->stars.size()); ++i)
        if (UI::Text* star = _sheet->stars[i].Get()) star->color = i < _stars ? STAR_ON : STAR_OFF;
}

void ReviewStandIn::Submit() {
    if (Sheet() && _stars > 0) CloseSheet(_stars);
}

void ReviewStandIn::NotNow() {
    if (Sheet()) CloseSheet(0);
}

void ReviewStandIn::CloseSheet(int stars) {
    _ratings.push_back(stars);
    Log::Message(TAG, stars > 0 ? "rated " + std::to_string(stars) + " of 5 stars" : "rating put off");
    _sheet->closed = true;
    if (GameObject* root = _sheet->root.Get()) Destroy(root);
}

} // namespace kw
