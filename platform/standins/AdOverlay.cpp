#include "platform/standins/AdOverlay.h"

#include "platform/audio/ToneSynth.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/standins/AdMediationStandIn.h"
#include "platform/standins/AudioAdStandIn.h"
#include "platform/ui/BuiltinSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <cmath>
#include <functional>

namespace kw {

namespace {

constexpr const char* TAG = "AdOverlay";

// Each made-up advertiser's colours, product line and tagline, so every ad looks like a different one.
struct Look {
    const char* advertiser;
    Color hero, mark;
    const char* product;
    const char* tagline;
};
const Look LOOKS[] = {
    {"Pixel Orchard",
     {0.36f, 0.72f, 0.35f},
     {0.98f, 0.36f, 0.32f},
     "Orchard Quest",
     "Grow a pixel forest, one tap at a time"},
    {"Lumen Tea",
     {0.96f, 0.78f, 0.36f},
     {0.55f, 0.33f, 0.16f},
     "Sunrise Blend",
     "The tea that lights up your afternoon"},
    {"Maple Rocket",
     {0.25f, 0.42f, 0.85f},
     {0.95f, 0.55f, 0.2f},
     "Rocket Run",
     "Fly higher than your friends"},
    {"Cloudberry Bank",
     {0.55f, 0.38f, 0.8f},
     {0.98f, 0.9f, 0.45f},
     "Berry Card",
     "Banking as sweet as summer"},
    {"Tiny Harbor Games",
     {0.2f, 0.65f, 0.72f},
     {1.0f, 1.0f, 1.0f},
     "Harbor Tycoon",
     "Build the busiest little port"},
    {"Sunny Lane Bakery",
     {0.98f, 0.62f, 0.55f},
     {0.99f, 0.95f, 0.85f},
     "Cinnamon Swirl",
     "Fresh from the oven, every morning"},
};
// An unknown name gets the first entry. Callers print the name from the entry, not the one they
// passed, so such an ad appears as Pixel Orchard throughout.
const Look& LookOf(const std::string& advertiser) {
    for (const auto& l : LOOKS)
        if (advertiser == l.advertiser) return l;
    return LOOKS[0];
}

// With equal anchors, size is the rectangle's own size. With anchors stretched from ALL0 to ALL1
// it is added to the parent's size, so {-20, -10} leaves 10 units free at each side and 5 above
// and below.
GameObject* Make(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                 Vector2 position, Vector2 size, RectTransform** rectOut = nullptr) {
    GameObject* go = SceneManager::Persistent()->CreateGameObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    if (rectOut) *rectOut = rt;
    return go;
}
UI::Image* AddImage(GameObject* go, Color color, const char* sprite = nullptr, bool raycast = false) {
    auto* img = go->AddComponent<UI::Image>();
    img->color = color;
    img->raycastTarget = raycast;
    if (sprite) {
        img->sprite = sprite;
        // The std::string makes this compare characters rather than pointers. The circle and the
        // ring keep the image's default type.
        if (std::string(sprite) != BuiltinSprites::CIRCLE && std::string(sprite) != BuiltinSprites::RING)
            img->type = 1;
    }
    return img;
}
UI::Text* AddText(GameObject* go, const std::string& text, int size, Color color, bool bold = true) {
    auto* t = go->AddComponent<UI::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    // With best fit on, the requested size is the upper limit and long text may shrink down to 12.
    t->resizeTextForBestFit = true;
    t->resizeTextMaxSize = size;
    t->resizeTextMinSize = 12;
    t->wrap = true;
    return t;
}
// A rectangle stretched across its parent, kept left units from the left edge and right from the right.
void Inset(RectTransform* rt, float left, float right) {
    // For a pivot in the middle: left 120 and right 250 make the width 370 smaller than the
    // parent's and move the centre 65 to the left, which leaves exactly those two gaps.
    rt->sizeDelta.x = -(left + right);
    rt->anchoredPosition = Vector2{(left - right) * 0.5f, rt->anchoredPosition.y()};
}
const Vector2 MID{0.5f, 0.5f};
const Vector2 ALL0{0, 0}, ALL1{1, 1};

// A short rising jingle of three notes.
AudioClip Jingle() {
    // Each note is rendered as its own clip and the samples are joined end to end, 0.11 + 0.11 +
    // 0.3 seconds in all.
    std::vector<std::int16_t> samples;
    for (auto [f, s] : {std::pair{784.0f, 0.11f}, {988.0f, 0.11f}, {1319.0f, 0.3f}}) {
        AudioClip note = ToneSynth::Tone(f, s, 0.5f, "note");
        auto span = note.Samples();
        samples.insert(samples.end(), span.begin(), span.end());
    }
    return AudioClip::FromSamples(std::move(samples), 1, ToneSynth::SAMPLE_RATE, "AudioLogoJingle");
}

} // namespace

AdOverlay* AdOverlay::Create(std::shared_ptr<AdMediationStandIn> mediation,
                             std::shared_ptr<AudioAdStandIn> audio) {
    Canvas* top = UISystem::Instance().TopLayer();
    GameObject* go = Make("Ad_Overlay", top->transform(), ALL0, ALL1, {0, 0}, {0, 0});
    auto* overlay = go->AddComponent<AdOverlay>();
    overlay->_mediation = mediation;
    overlay->_audio = audio;
    if (audio) {
        std::weak_ptr<AudioAdStandIn> weak = audio;
        Ref<AdOverlay> self = overlay;
        audio->onJingle = [self] {
            if (self) self->_jingle.PlayOneShot(Jingle());
        };
    }
    // Has to come after _mediation is set, because the close button's listener copies that pointer
    // while the tree is built.
    overlay->Build();
    return overlay;
}

// Creates every object once, with empty texts and starting colours for the Update methods to
// replace. Each part's root is switched off at the end of its block, so nothing shows before the
// first poll.
void AdOverlay::Build() {
    Transform* root = transform();
    RectTransform* rt = nullptr;

    // Full-screen ad: a tinted backdrop, the advertiser's card, the kind of ad, the countdown and the close.
    GameObject* fs = Make("Fullscreen", root, ALL0, ALL1, {0, 0}, {0, 0});
    _fullscreen = fs;
    _backdrop = AddImage(fs, {0.1f, 0.1f, 0.14f, 1}, nullptr, /*raycast=*/true); // swallows taps
    // Larger than the card and 20 units lower, so the shadow shows 25 units at each side, 50 below
    // and 10 above.
    GameObject* shadow = Make("Shadow", fs->transform(), MID, MID, {0, -30}, {950, 1380});
    AddImage(shadow, {0, 0, 0, 0.45f}, BuiltinSprites::SHADOW);
    GameObject* card = Make("Card", fs->transform(), MID, MID, {0, -10}, {900, 1320});
    AddImage(card, {1, 1, 1, 1}, BuiltinSprites::ROUNDED);
    // Hung from the card's top edge: the centre is 370 down and half the height is 340, which
    // leaves a margin of 30.
    GameObject* hero = Make("Hero", card->transform(), {0.5f, 1}, {0.5f, 1}, {0, -370}, {820, 680});
    _hero = AddImage(hero, LOOKS[0].hero, BuiltinSprites::ROUNDED);
    GameObject* mark = Make("Mark", hero->transform(), MID, MID, {0, 60}, {340, 340});
    _heroMark = AddImage(mark, LOOKS[0].mark, BuiltinSprites::CIRCLE);
    _initial =
        AddText(Make("Initial", mark->transform(), ALL0, ALL1, {0, 0}, {0, 0}), "", 190, LOOKS[0].hero);
    GameObject* product = Make("Product", hero->transform(), {0.5f, 0}, {0.5f, 0}, {0, 90}, {760, 110});
    _product = AddText(product, "", 62, {1, 1, 1});
    GameObject* name = Make("Advertiser", card->transform(), MID, MID, {0, -120}, {820, 100});
    _advertiser = AddText(name, "", 64, {0.15f, 0.15f, 0.2f});
    GameObject* tagline = Make("Tagline", card->transform(), MID, MID, {0, -220}, {800, 100});
    _tagline = AddText(tagline, "", 38, {0.4f, 0.42f, 0.5f}, false);
    GameObject* rating = Make("Rating", card->transform(), MID, MID, {0, -330}, {800, 80});
    AddText(rating, "★★★★★  4.8  ·  Free", 44, {0.96f, 0.66f, 0.1f});
    GameObject* cta = Make("Install", card->transform(), {0.5f, 0}, {0.5f, 0}, {0, 130}, {560, 140});
    AddImage(cta, {0.15f, 0.68f, 0.38f}, BuiltinSprites::ROUNDED, true);
    AddText(Make("Label", cta->transform(), ALL0, ALL1, {0, 0}, {-20, -10}), "Install now", 52, {1, 1, 1});
    GameObject* kind = Make("Kind", fs->transform(), {0, 1}, {0, 1}, {230, -90}, {420, 80});
    AddImage(kind, {0, 0, 0, 0.55f}, BuiltinSprites::ROUNDED_SMALL);
    _kind = AddText(Make("Text", kind->transform(), ALL0, ALL1, {0, 0}, {-20, -6}), "", 32, {1, 1, 1});
    GameObject* timer = Make("Countdown", fs->transform(), {1, 1}, {1, 1}, {-110, -110}, {130, 130});
    AddImage(timer, {0, 0, 0, 0.55f}, BuiltinSprites::CIRCLE);
    GameObject* ring = Make("Ring", timer->transform(), ALL0, ALL1, {0, 0}, {0, 0});
    _ring = AddImage(ring, {1, 0.82f, 0.3f}, BuiltinSprites::RING);
    _ring->type = 3;
    _ring->fillMethod = 4;
    _ring->fillOrigin = 2;
    _countdown =
        AddText(Make("Seconds", timer->transform(), ALL0, ALL1, {0, 0}, {-30, -30}), "", 54, {1, 1, 1});
    // Same place and size as the countdown disc; UpdateFullscreen shows one or the other, never
    // both.
    GameObject* close = Make("Close", fs->transform(), {1, 1}, {1, 1}, {-110, -110}, {130, 130});
    AddImage(close, {1, 1, 1, 0.95f}, BuiltinSprites::CIRCLE, true);
    AddText(Make("X", close->transform(), ALL0, ALL1, {0, 0}, {0, 0}), "✕", 64, {0.15f, 0.15f, 0.2f});
    _close = close;
    _closeButton = close->AddComponent<UI::Button>();
    std::weak_ptr<AdMediationStandIn> weak = _mediation;
    _closeButton->onClick.AddListener([weak] {
        if (auto m = weak.lock()) m->CloseFullscreen();
    });
    fs->SetActive(false);

    // Banner: a strip the width of the screen at its place.
    GameObject* banner = Make("Banner", root, {0.5f, 0}, {0.5f, 0}, {0, 85}, {1080, 170}, &rt);
    _banner = banner;
    _bannerRect = rt;
    AddImage(banner, {0.99f, 0.98f, 0.95f}, nullptr, true);
    GameObject* tag = Make("Tag", banner->transform(), {0, 0.5f}, {0, 0.5f}, {60, 0}, {80, 48});
    AddImage(tag, {0.98f, 0.75f, 0.2f}, BuiltinSprites::ROUNDED_SMALL);
    _bannerTag =
        AddText(Make("Text", tag->transform(), ALL0, ALL1, {0, 0}, {0, 0}), "Ad", 28, {0.2f, 0.15f, 0.1f});
    // Name above tagline, between the tag and the button.
    RectTransform* line = nullptr;
    _bannerText = AddText(Make("Name", banner->transform(), {0, 0.5f}, {1, 1}, {0, 0}, {0, 0}, &line), "", 44,
                          {0.15f, 0.15f, 0.2f});
    // The tag ends 100 units from the left (60 + 40) and the button starts 220 from the right (120
    // + 100), so the text keeps gaps of 20 and 30. It must run before the next Make overwrites
    // line.
    Inset(line, 120, 250);
    _bannerTagline = AddText(Make("Tagline", banner->transform(), {0, 0}, {1, 0.5f}, {0, 0}, {0, 0}, &line),
                             "", 30, {0.4f, 0.42f, 0.5f}, false);
    Inset(line, 120, 250);
    _bannerText->alignment = _bannerTagline->alignment = 3;
    GameObject* open = Make("Open", banner->transform(), {1, 0.5f}, {1, 0.5f}, {-120, 0}, {200, 100});
    AddImage(open, {0.2f, 0.47f, 0.86f}, BuiltinSprites::ROUNDED_SMALL);
    AddText(Make("Label", open->transform(), ALL0, ALL1, {0, 0}, {-10, -10}), "Open", 40, {1, 1, 1});
    banner->SetActive(false);

    // Audio logo: a round badge with a note; it pulses while the ad plays.
    GameObject* logo = Make("AudioLogo", root, ALL0, ALL0, {0, 0}, {150, 150}, &rt);
    _logo = logo;
    _logoRect = rt;
    AddImage(logo, {0.49f, 0.3f, 0.86f}, BuiltinSprites::CIRCLE);
    GameObject* inner = Make("Inner", logo->transform(), ALL0, ALL1, {0, 0}, {-22, -22});
    AddImage(inner, {0.66f, 0.5f, 0.98f}, BuiltinSprites::CIRCLE);
    AddText(Make("Note", logo->transform(), ALL0, ALL1, {0, 4}, {0, 0}), "♪", 84, {1, 1, 1});
    logo->SetActive(false);
}

void AdOverlay::LateUpdate() {
    UpdateFullscreen();
    UpdateBanner();
    UpdateAudioLogo();
}

void AdOverlay::UpdateFullscreen() {
    auto mediation = _mediation.lock();
    const auto* view = mediation && mediation->Fullscreen() ? &*mediation->Fullscreen() : nullptr;
    if (_fullscreen->activeSelf() != bool(view)) _fullscreen->SetActive(bool(view));
    if (!view) return;
    // The look is set only when the advertiser changes, and the name is remembered while the ad is
    // hidden. Anything that varies between two ads of one advertiser belongs below this block.
    if (view->advertiser != _shownAdvertiser) {
        _shownAdvertiser = view->advertiser;
        const Look& look = LookOf(view->advertiser);
        _hero->color = look.hero;
        _heroMark->color = look.mark;
        _product->text = look.product;
        // Takes a single byte, which is a whole letter because every product name in LOOKS starts
        // with an ASCII one.
        _initial->text = std::string(1, look.product[0]);
        _initial->color = look.hero;
        // Dark lettering on a light picture, white on a dark one.
        const float light = 0.3f * look.hero.r + 0.59f * look.hero.g + 0.11f * look.hero.b;
        _product->color = light > 0.62f ? Color{0.25f, 0.16f, 0.08f} : Color{1, 1, 1};
        _advertiser->text = look.advertiser;
        _tagline->text = look.tagline;
        Color dim = look.hero * 0.25f;
        // Puts the alpha back to 1 after the scaling, so the game does not show through the
        // backdrop.
        dim.a = 1;
        _backdrop->color = dim;
    }
    const bool rewarded = view->format == "REWARDED";
    // Rounds up, so 4.2 seconds left reads 5 and 0 appears only at the end. The small subtraction
    // stops a remainder of 3.0000000001 from reading 4.
    const int seconds = int(std::ceil(view->remaining - 1e-6));
    if (rewarded)
        _kind->text = view->rewardPaid ? "Reward granted ✓" : "Reward in " + std::to_string(seconds) + " s";
    else
        _kind->text = view->canClose ? "Ad" : "Ad · closes in " + std::to_string(seconds) + " s";
    _countdown->text = std::to_string(seconds);
    // The share of the countdown still to run: 2 of 5 seconds fills 0.4 of the ring. A zero
    // duration is caught before the division.
    _ring->SetFillAmount(view->duration > 0 ? float(view->remaining / view->duration) : 0);
    _close->SetActive(view->canClose);
    // The ring's parent is the countdown disc, so this hides the disc, ring and number together
    // when the close button takes their place.
    _ring->gameObject()->transform()->parent()->gameObject()->SetActive(!view->canClose);
}

void AdOverlay::UpdateBanner() {
    auto mediation = _mediation.lock();
    const auto banners =
        mediation ? mediation->VisibleBanners() : std::vector<AdMediationStandIn::BannerView>{};
    const bool shown = !banners.empty();
    if (_banner->activeSelf() != shown) _banner->SetActive(shown);
    if (!shown) return;
    // There is one strip, so of several visible banners only the first is drawn.
    const auto& b = banners.front();
    const Look& look = LookOf(b.advertiser);
    _bannerText->text = look.advertiser;
    _bannerTagline->text = look.tagline;
    // The SDK's nine places: top row 0 to 2, then centred, centre-left, centre-right, bottom row 6 to 8.
    float ax = 0.5f, ay = 0, y = 85;
    // The starting values already describe bottom centre, and each case changes just what differs
    // from it: BottomLeft needs only ax.
    switch (b.position) {
    case BannerPosition::TopLeft:
        ax = 0, ay = 1, y = -85;
        break;
    case BannerPosition::TopCenter:
        ay = 1, y = -85;
        break;
    case BannerPosition::TopRight:
        ax = 1, ay = 1, y = -85;
        break;
    case BannerPosition::Centered:
        ay = 0.5f, y = 0;
        break;
    case BannerPosition::CenterLeft:
        ax = 0, ay = 0.5f, y = 0;
        break;
    case BannerPosition::CenterRight:
        ax = 1, ay = 0.5f, y = 0;
        break;
    case BannerPosition::BottomLeft:
        ax = 0;
        break;
    case BannerPosition::BottomCenter:
        break;
    case BannerPosition::BottomRight:
        ax = 1;
        break;
    }
    _bannerRect->anchorMin = _bannerRect->anchorMax = {ax, ay};
    // The pivot follows the anchor across the screen, so at ax = 1 the strip's right edge meets
    // the screen's right edge instead of its middle doing so.
    _bannerRect->pivot = {ax, 0.5f};
    _bannerRect->anchoredPosition = {0, y};
}

// Places the logo in one of two ways: on a UI rectangle if there is one and its screen rectangle
// can be found, else at a fixed screen position with offsets. With neither, placed stays false and
// the logo is hidden even while its ad plays.
void AdOverlay::UpdateAudioLogo() {
    auto audio = _audio.lock();
    std::shared_ptr<const AudioAdStandIn::LogoState> logo = audio ? audio->PlayingLogo() : nullptr;
    bool placed = false;
    if (logo) {
        Canvas* top = UISystem::Instance().TopLayer();
        const float scale = top->scaleFactor();
        UIRect screen{};
        Vector2 centre;
        float size = 150;
        if (logo->rect && UISystem::Instance().ScreenRect(*logo->rect.Get(), screen)) {
            // The place on the rectangle: its nine anchor points, in the audio SDK's order.
            const int p = int(logo->position);
            // The remainder gives the column and the whole division the row, with y counted
            // upwards. Position 5 is column 2, row 1, so fx = 1 and fy = 0.5: the middle of the
            // right edge.
            const float fx = (p % 3) * 0.5f, fy = 1 - (p / 3) * 0.5f;
            centre = {screen.x + screen.width * fx, screen.y + screen.height * fy};
            // Nine tenths of the shorter side, turned from screen pixels into canvas units: 200 by
            // 100 pixels at scale 2 gives 45.
            size = std::min(screen.width, screen.height) / scale * 0.9f;
            placed = true;
        } else if (logo->fixed) {
            const int p = int(logo->position);
            const float fx = (p % 3) * 0.5f, fy = 1 - (p / 3) * 0.5f;
            const UIRect area = top->ScreenArea();
            // Half the size is added so that the offset is measured to the logo's edge, not its
            // centre: size 100 and offsetX 20 at the left put the centre at 70.
            const float half = logo->size * 0.5f;
            // Offsets move inward from the edge the logo is anchored to.
            const float dx = fx == 0 ? logo->offsetX + half : fx == 1 ? -logo->offsetX - half : logo->offsetX;
            // On the middle row there is no edge to move away from, so a positive offsetY moves
            // the logo down. The exact comparisons work because 0, 0.5 and 1 are held in a float
            // without rounding.
            const float dy = fy == 1   ? -logo->offsetY - half
                             : fy == 0 ? logo->offsetY + half
                                       : -logo->offsetY;
            centre = {area.x + area.width * fx + dx, area.y + area.height * fy + dy};
            size = logo->size / scale;
            placed = true;
        }
        if (placed) {
            // Swells and shrinks the logo by 6 percent, about once every 0.7 seconds (2π / 9).
            const float pulse = 1 + 0.06f * std::sin(float(Time::realtimeSinceStartup) * 9);
            // The centre was worked out in screen pixels under both placements; the canvas wants
            // its own units.
            _logoRect->anchoredPosition = {centre.x / scale, centre.y / scale};
            _logoRect->sizeDelta = {size * pulse, size * pulse};
        }
    }
    if (_logo->activeSelf() != placed) _logo->SetActive(placed);
}

// The null test here and in the next two methods covers an overlay whose Build has not run.
bool AdOverlay::FullscreenShown() const {
    return _fullscreen && _fullscreen->activeSelf();
}
bool AdOverlay::BannerShown() const {
    return _banner && _banner->activeSelf();
}
bool AdOverlay::AudioLogoShown() const {
    return _logo && _logo->activeSelf();
}

bool AdOverlay::PressClose() {
    if (!_close || !_close->activeInHierarchy()) return false;
    _closeButton->onClick.Invoke();
    return true;
}

} // namespace kw
