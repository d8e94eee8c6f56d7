/*
 * Finds a free place on screen for a money text by trying shifted copies of its footprint against
 * two sets of obstacles. Refresh rebuilds the first set, the rectangles of the widgets gathered by
 * Collect and of the stage's world canvases; the second is a ring of text footprints that lapse by
 * time. FindRoom only reads both sets and reserves nothing. A caller must pass the shifted
 * footprint to AddText before the next search, or two texts can get the same place.
 */
#include "game/core/HudKeepOut.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace game {

namespace {

// A rectangle without width hits nothing, which is how Refresh blanks widgets that have no place
// this frame. Edges that only touch do not count: x 0 with width 10 is clear of x 10.
bool Overlap(const kw::UIRect& a, const kw::UIRect& b) {
    return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

kw::UIRect Shifted(kw::UIRect r, kw::Vector2 d) {
    r.x += d.x;
    r.y += d.y;
    return r;
}

// Grid steps around the starting place, nearest first (a few steps sideways, more up and down).
constexpr int REACH_X = 5, REACH_Y = 7;
constexpr int STEP_COUNT = (2 * REACH_X + 1) * (2 * REACH_Y + 1);
struct Step {
    int x, y;
};
// Sorted once, on the first call, then shared by every search. Step (0, 0) costs nothing and so
// comes first: a text that already fits stays where it is.
const std::array<Step, STEP_COUNT>& Steps() {
    static const std::array<Step, STEP_COUNT> steps = [] {
        std::array<Step, STEP_COUNT> s{};
        int n = 0;
        for (int x = -REACH_X; x <= REACH_X; ++x)
            for (int y = -REACH_Y; y <= REACH_Y; ++y)
                s[n++] = {x, y};
        // Ties go upwards first: a text rises, so above its piece reads as its own.
        std::stable_sort(s.begin(), s.end(), [](Step a, Step b) {
            // A step sideways weighs as much as two up or down. (0, 2), (-1, 0), (1, 0) and (0,
            // -2) all cost 4 and are tried in that order.
            const int da = a.x * a.x * 4 + a.y * a.y, db = b.x * b.x * 4 + b.y * b.y;
            return da != db ? da < db : a.y > b.y;
        });
        return s;
    }();
    return steps;
}

} // namespace

// Replaces the earlier list; a null root leaves it empty. Widgets beyond MAX_WIDGETS are not kept
// clear.
void HudKeepOut::Collect(kw::GameObject* canvasRoot, std::initializer_list<const kw::GameObject*> effects) {
    _canvasRoot = canvasRoot;
    _widgetCount = 0;
    if (!canvasRoot) return;
    auto add = [&](kw::GameObject* go) {
        if (_widgetCount < MAX_WIDGETS) _widgets[_widgetCount++] = go;
    };
    for (kw::Transform* child : canvasRoot->transform()->Children()) {
        kw::GameObject* go = child->gameObject();
        if (std::find(effects.begin(), effects.end(), go) != effects.end()) continue;
        // A container's own rectangle too: the stage buttons' row stays clear where no button is yet.
        add(go);
        // A child with a graphic stands for everything inside it. Otherwise its direct children
        // are added too, but nothing deeper.
        if (go->GetComponent<kw::UI::Graphic>()) continue;
        for (kw::Transform* inner : child->Children())
            add(inner->gameObject());
    }
}

// Call it before the frame's searches, since HitsWidget tests the rectangles stored here.
void HudKeepOut::Refresh(kw::GameObject* stage) {
    if (stage != _stage.Get()) {
        _stage = stage;
        _stageCanvases.clear();
        if (stage) stage->GetComponentsInChildren(false, _stageCanvases);
    }
    _signCount = 0;
    kw::Camera* cam = stage ? ScreenCamera() : nullptr;
    for (kw::Canvas* c : _stageCanvases) {
        if (!cam || _signCount >= MAX_SIGNS) break;
        kw::UIRect r;
        if (c->isWorldSpace() && c->isActiveAndEnabled() && CanvasScreenRect(*c->gameObject(), *cam, r))
            _signRects[size_t(_signCount++)] = r;
    }
    kw::GameObject* root = _canvasRoot.Get();
    // Without a canvas root the HUD counts as shown, though there are no widgets to avoid.
    _hudShown = !root || root->activeInHierarchy();
    kw::Canvas* canvas = root ? root->GetComponent<kw::Canvas>() : nullptr;
    for (int i = 0; i < _widgetCount; ++i)
        _widgetPointers[i] = _widgets[i].Get();
    // By address, as the rectangles' lookup wants them; which rectangle is whose does not matter here.
    std::sort(_widgetPointers.begin(), _widgetPointers.begin() + _widgetCount, std::less<kw::GameObject*>());
    // When the rectangles cannot be read, all are blanked, so that last frame's places do not go
    // on blocking texts.
    if (!canvas || !_hudShown ||
        !kw::UISystem::Instance().ScreenRects(*canvas, {_widgetPointers.data(), size_t(_widgetCount)},
                                              {_widgetRects.data(), size_t(_widgetCount)}))
        for (int i = 0; i < _widgetCount; ++i)
            _widgetRects[i] = {};
}

bool HudKeepOut::HitsWidget(const kw::UIRect& r) const {
    for (int i = 0; i < _widgetCount; ++i)
        if (Overlap(r, _widgetRects[i])) return true;
    for (int i = 0; i < _signCount; ++i)
        if (Overlap(r, _signRects[size_t(i)])) return true;
    return false;
}

bool HudKeepOut::HitsText(const kw::UIRect& r, double now) const {
    for (const Footprint& f : _texts)
        if (f.until > now && Overlap(r, f.rect)) return true;
    return false;
}

// Slots are reused in turn whether or not their text has ended, so the 65th footprint takes the
// place of the first.
void HudKeepOut::AddText(const kw::UIRect& footprint, double until) {
    _texts[size_t(_nextText)] = {footprint, until};
    _nextText = (_nextText + 1) % MAX_TEXTS;
}

// Writes shift only on success. The grid is tried in its sorted order and the first clear step
// wins.
bool HudKeepOut::FindRoom(const kw::UIRect& footprint, double now, kw::Vector2& shift) const {
    const kw::Vector2 screen = kw::Canvas::ScreenSize();
    // Also keeps the clamps below valid, as their upper bound must not be negative.
    if (footprint.width > screen.x || footprint.height > screen.y) return false;
    // First into the screen (parts at the machine's sides), then the nearest free step of the grid.
    const kw::Vector2 inside{std::clamp(footprint.x, 0.0f, screen.x - footprint.width) - footprint.x,
                             std::clamp(footprint.y, 0.0f, screen.y - footprint.height) - footprint.y};
    // The grid scales with the text: a footprint of 100 by 40 moves in steps of 50 and 14,
    // reaching 250 sideways and 98 up or down.
    const float sx = footprint.width * 0.5f, sy = footprint.height * 0.35f;
    for (const Step& s : Steps()) {
        const kw::Vector2 d{inside.x + float(s.x) * sx, inside.y + float(s.y) * sy};
        const kw::UIRect r = Shifted(footprint, d);
        // The grid starts from the place pushed inside, so steps can lead out again. With x at -20
        // the push is 20, and each step to the left is then skipped.
        if (r.x < 0 || r.y < 0 || r.x + r.width > screen.x || r.y + r.height > screen.y) continue;
        if (HitsWidget(r) || HitsText(r, now)) continue;
        shift = d;
        return true;
    }
    return false;
}

kw::Camera* HudKeepOut::ScreenCamera() {
    kw::Camera* top = nullptr;
    for (kw::Camera* c : kw::Camera::AllCameras()) {
        // Cameras drawing to only part of the screen are passed over. Among equal depths the later
        // one in the list wins.
        if (!c->isActiveAndEnabled() || c->rect.width < 1 || c->rect.height < 1) continue;
        if (!top || c->depth >= top->depth) top = c;
    }
    return top;
}

// The box encloses the four projected corners, so a tilted canvas gets a larger rectangle than its
// visible shape.
bool HudKeepOut::CanvasScreenRect(const kw::GameObject& canvasObject, const kw::Camera& cam,
                                  kw::UIRect& out) {
    const kw::Canvas* canvas = canvasObject.GetComponent<kw::Canvas>();
    if (!canvas) return false;
    const kw::UIRect local = canvas->RootRect();
    const kw::Vector2 screen = kw::Canvas::ScreenSize();
    // Camera pixels to the screen points the HUD is laid out in.
    const float k = kw::Camera::ScreenWidth() > 0 ? screen.x / float(kw::Camera::ScreenWidth()) : 1.0f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const kw::Transform* t = canvasObject.transform();
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the corner number picks the right side and bit 1 the top, so 0 to 3 visit all
        // four.
        const kw::Vector3 p{local.x + (corner & 1 ? local.width : 0),
                            local.y + (corner & 2 ? local.height : 0), 0};
        const kw::Vector3 s = cam.WorldToScreenPoint(t->TransformPoint(p));
        // One corner level with or behind the camera rejects the whole canvas, as its projection
        // would give a meaningless box.
        if (s.z <= 0) return false;
        x0 = std::min(x0, s.x * k);
        x1 = std::max(x1, s.x * k);
        y0 = std::min(y0, s.y * k);
        y1 = std::max(y1, s.y * k);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

} // namespace game
