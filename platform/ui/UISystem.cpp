/*
 * Turns canvas trees into textured quads for a frame and routes pointer presses to the elements
 * under them. Drawing, hit testing and rectangle queries share one path: WalkCanvas flattens a
 * canvas into visits holding screen rectangle, alpha and clip, and the caller reads that list.
 * Emit is the entry for a drawn frame: it readies the atlas, drops stale text entries, then lets
 * EmitAll send the visits through EmitGraphic into a sink for screen or world canvases. The visit
 * list and the canvas list are scratch members that the next walk or sort overwrites, so their
 * contents must not be kept across such calls.
 */
#include "platform/ui/UISystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/Camera.h"
#include "platform/render/IRenderer.h"
#include "platform/render/PngReader.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextureAtlas.h"
#include "platform/ui/BuiltinSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayoutCache.h"
#include "platform/ui/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kw {

using UI::Button;
using UI::Graphic;
using UI::RawImage;
using UI::Text;

// The frame contributor holds a raw pointer to the new object, so the UISystem has to stay alive
// for as long as the render system may call its contributors.
UISystem& UISystem::Instance() {
    return Engine::Get().Subsystem<UISystem>([](Engine&) {
        std::unique_ptr<UISystem> ui(new UISystem());
        // Canvases draw over the scene in every frame the render system builds.
        RenderSystem::Instance().AddFrameContributor([raw = ui.get()](RenderFrame& f) { raw->Emit(f); });
        return ui;
    });
}

UISystem::UISystem() = default;
UISystem::~UISystem() {
    // The renderer may be gone by the time statics are destroyed.
    if (_atlas) _atlas->Detach();
}

void UISystem::SetRenderer(IRenderer* renderer) {
    // Textures of the old renderer are left to it: it may already be gone.
    if (_atlas) _atlas->Detach();
    _atlas.reset();
    _renderer = renderer;
    // The decoded pictures stay and only the GPU handles are forgotten, so SpriteSource uploads
    // each sprite again the next time it is drawn.
    for (auto& [path, s] : _sprites) {
        s.atlasId = -1;
        s.ownTexture = 0;
    }
    _texts.clear();
    _sharedTexts.clear();
    // Texts laid out for no renderer have no pixels to give a new one.
    if (_cache) _cache->Clear();
}

// Compares addresses, not pixels. That works because a slot using the record also holds the bitmap
// in its keep member, so the address cannot be reused by another bitmap meanwhile. Records with no
// users are free places waiting for reuse and are skipped.
UISystem::SharedText* UISystem::FindSharedText(const void* bitmap) {
    for (auto& t : _sharedTexts)
        if (t.bitmap == bitmap && t.users > 0) return &t;
    return nullptr;
}

// Takes one user off the shared record, and the atlas entry goes only with the last one: with two
// texts on one bitmap, the first release leaves users at 1 and the pixels in place. A negative id
// means the slot has no entry and is ignored.
void UISystem::ReleaseTextEntry(int atlasId) {
    if (atlasId < 0) return;
    for (auto& t : _sharedTexts)
        if (t.atlasId == atlasId && t.users > 0) {
            if (--t.users == 0) {
                if (_atlas) _atlas->Remove(atlasId);
                // The record is blanked rather than erased, so the vector does not shift and
                // TextSource can fill the place again.
                t = SharedText{};
            }
            return;
        }
}

// Counts the sprites and texts that hold a texture of their own, each of which costs a separate
// texture switch when drawn.
size_t UISystem::TexturesOutsideAtlas() const {
    size_t n = 0;
    for (auto& [path, s] : _sprites)
        n += s.ownTexture != 0;
    for (auto& [id, t] : _texts)
        n += t.ownTexture != 0;
    return n;
}

// A miss in the layout cache is a text that had to be laid out, so the miss count serves as the
// layout count. It is 0 until the fonts have been opened.
uint64_t UISystem::TextLayouts() const {
    return _cache ? _cache->Misses() : 0;
}

void UISystem::RegisterSprite(const std::string& path, Image picture, SpriteBorder border) {
    _registered[path] = {std::move(picture), border};
    // FindSprite looks in _sprites first, so an entry cached earlier under this path would hide
    // the new picture if it stayed.
    _sprites.erase(path);
}

// Creates the layer on first use and again if the reference no longer yields a canvas. It lives in
// the persistent scene, and the topLayer flag gives it the highest rank in SortedScreenCanvases.
Canvas* UISystem::TopLayer() {
    if (Canvas* c = _topLayer.Get()) return c;
    GameObject* go = SceneManager::Persistent()->CreateGameObject("UI_Top_Layer");
    go->AddComponent<RectTransform>();
    auto* c = go->AddComponent<Canvas>();
    c->topLayer = true;
    _topLayer = c;
    return c;
}

namespace {
// A group on the canvas object itself applies to the whole canvas.
float RootAlpha(const Canvas* c) {
    auto* g = c->GetComponent<CanvasGroup>();
    return g ? g->alpha : 1.0f;
}
bool RootBlocks(const Canvas* c) {
    auto* g = c->GetComponent<CanvasGroup>();
    return !g || g->blocksRaycasts;
}
// Rectangles that do not meet give a size of 0, not a negative one: spans 0..10 and 20..30 yield x
// 20 and width 0. ShownGraphic then drops whatever is clipped to such an area.
UIRect Intersect(const UIRect& a, const UIRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
Camera* CameraOf(const Canvas* c) {
    return c->worldCamera ? c->worldCamera.Get() : Camera::main();
}
} // namespace

// A canvas below another canvas is not a root. It is reached by the walk of its ancestor, so
// listing it by itself as well would draw it twice.
bool UISystem::IsRootCanvas(const Canvas* c) {
    for (Transform* p = c->transform()->parent(); p; p = p->parent())
        if (p->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

// Climbs to the top without stopping at the first canvas, so the outermost one wins. The element's
// own object counts too, and the result is null when there is no canvas on the way up.
Canvas* UISystem::RootCanvasOf(const Component& element) {
    Canvas* canvas = nullptr;
    for (Transform* p = element.transform(); p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<Canvas>()) canvas = c;
    return canvas;
}

void UISystem::SortedScreenCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : Canvas::All())
        if (!c->isWorldSpace() && c->IsShown() && IsRootCanvas(c)) out.push_back(c);
    // Camera-bound canvases first (they belong to their camera's view), then overlays, the top layer last.
    auto rank = [](const Canvas* c) {
        // The top layer ranks 2 whatever its render mode. A canvas with renderMode 1 but no
        // worldCamera ranks 1 with the overlays, so the depth comparison below only touches
        // canvases that have a camera.
        return c->topLayer ? 2 : (c->renderMode == 1 && c->worldCamera ? 0 : 1);
    };
    auto before = [&](const Canvas* a, const Canvas* b) {
        int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        if (ra == 0 && a->worldCamera->depth != b->worldCamera->depth)
            return a->worldCamera->depth < b->worldCamera->depth;
        // Equal canvases compare as false both ways, so the sort leaves them in the order
        // Canvas::All() gave.
        return a->sortingOrder < b->sortingOrder;
    };
    // An insertion sort: stable like std::stable_sort, without the buffer that takes from the heap every
    // frame.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t k = i; k > 0 && before(out[k], out[k - 1]); --k)
            std::swap(out[k], out[k - 1]);
}

// An explicit targetGraphic wins over a button on the graphic's own object. That own button counts
// only if it names no target, since otherwise it tints something else. When several buttons name
// the same graphic, the first in walk order is used.
const Button* UISystem::TintingButton(const Graphic& g) const {
    for (auto& [target, button] : _tints)
        if (target == &g) return button;
    auto* own = g.GetComponent<Button>();
    return own && !own->targetGraphic ? own : nullptr;
}

// Has to run on the current visits before ShownGraphic is called for them, because TintingButton
// reads the list built here. A button may sit anywhere in the canvas and tint a graphic elsewhere
// in it, which looking at the graphic alone would not reveal.
void UISystem::CollectTints(const std::vector<Visit>& visits) {
    _tints.clear();
    for (const Visit& v : visits)
        if (auto* b = v.go->GetComponent<Button>())
            if (Graphic* target = b->targetGraphic.Get()) _tints.emplace_back(target, b);
}

// Visits an object before its children and the children in order, so a later visit is drawn over
// an earlier one, and HitTest reads the list backwards. Inactive or dying objects are left out
// together with everything below them. The layout rectangle stays in unscaled canvas units while
// scale and offset travel in the map, so scaling a parent does not change how its children are
// laid out.
void UISystem::Walk(GameObject* go, const UIRect& parentLayout, const Map& parentMap, float alpha,
                    bool blocks, Canvas* canvas, bool clipped, const UIRect& clip,
                    std::vector<Visit>& out) const {
    if (!go->activeSelf() || go->IsDestroying()) return;
    UIRect layout = parentLayout;
    Map map = parentMap;
    if (auto* rt = go->GetComponent<RectTransform>()) {
        layout = rt->RectIn(parentLayout);
        // The transform's scale (button punches, pop-ups) works about the pivot.
        Vector3 s = go->transform()->localScale();
        float px = layout.x + rt->pivot.x * layout.width, py = layout.y + rt->pivot.y * layout.height;
        // The offset keeps the pivot where it is. With x 100, width 200, pivot 0.5 and scale 1.5,
        // px is 200 and the offset 200 - 300 = -100, so the edges 100 and 300 land on 50 and 350,
        // still centred on 200.
        Map local{s.x, s.y, px - px * s.x, py - py * s.y};
        // Applies the local map first and the parent's second, which is why the local offset is
        // multiplied by the parent's scale.
        map = {parentMap.sx * local.sx, parentMap.sy * local.sy, parentMap.sx * local.tx + parentMap.tx,
               parentMap.sy * local.ty + parentMap.ty};
    }
    // Alpha multiplies down the tree, and one group that does not block raycasts switches them off
    // for its whole subtree; a group further down cannot turn them on again.
    if (auto* g = go->GetComponent<CanvasGroup>()) {
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
    }
    Vector2 a = map.Apply({layout.x, layout.y});
    Vector2 b = map.Apply({layout.x + layout.width, layout.y + layout.height});
    // A negative scale swaps the two corners, so the minimum and the absolute difference are taken
    // to keep width and height from going negative.
    UIRect screen{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    bool drawsSelf = true, childClipped = clipped;
    UIRect childClip = clip;
    if (auto* mask = go->GetComponent<UI::Mask>(); mask && mask->enabled()) {
        drawsSelf = mask->showMaskGraphic;
        // Nested masks narrow each other: the children see only what the outer clip and this mask
        // have in common.
        childClip = clipped ? Intersect(clip, screen) : screen;
        childClipped = true;
    }
    // The visit gets the clip that came from above, not the one of its own mask, which applies to
    // the children alone.
    out.push_back({go, screen, alpha, blocks, canvas, std::fabs(map.sx), clipped, clip, drawsSelf});
    for (Transform* c : go->transform()->Children())
        Walk(c->gameObject(), layout, map, alpha, blocks, canvas, childClipped, childClip, out);
}

void UISystem::WalkCanvas(Canvas* canvas, std::vector<Visit>& out) const {
    // A world canvas keeps the identity map, so its visits are in the local units of its plane. A
    // screen canvas is scaled by scaleFactor and moved to its ScreenArea, so its visits are in
    // screen points.
    Map m{1, 1, 0, 0};
    if (!canvas->isWorldSpace()) {
        float s = canvas->scaleFactor();
        UIRect area = canvas->ScreenArea();
        m = {s, s, area.x, area.y};
    }
    UIRect root = canvas->RootRect();
    // The walk begins at the children, so the canvas object gets no visit and its own CanvasGroup
    // has to be fed in here as the starting alpha and blocking.
    for (Transform* c : canvas->transform()->Children())
        Walk(c->gameObject(), root, m, RootAlpha(canvas), RootBlocks(canvas), canvas, false, {}, out);
}

// Gives false and leaves out untouched for an element without a canvas, on a world canvas, or
// missing from the walk because it or an ancestor is inactive.
bool UISystem::ScreenRect(const Component& element, UIRect& out) const {
    // Walks the element's canvas and picks the element's visit; fine for the handful of queries per frame.
    Canvas* canvas = RootCanvasOf(element);
    if (!canvas || canvas->isWorldSpace()) return false;
    _scratch.clear();
    WalkCanvas(canvas, _scratch);
    for (auto& v : _scratch)
        if (v.go == element.gameObject()) {
            out = v.screen;
            return true;
        }
    return false;
}

// Answers for many elements with one walk of the canvas. The elements must be sorted in ascending
// pointer order, as std::less orders them, because each visit is looked up by binary search. An
// element the walk does not reach keeps an empty rectangle, and true only means that the canvas is
// a screen canvas.
bool UISystem::ScreenRects(Canvas& canvas, std::span<GameObject* const> elements,
                           std::span<UIRect> out) const {
    for (UIRect& r : out)
        r = {};
    if (canvas.isWorldSpace()) return false;
    _scratch.clear();
    WalkCanvas(&canvas, _scratch);
    // The shorter of the two spans sets the limit, so a small out span is not written past its
    // end.
    const auto first = elements.begin(), last = first + std::ptrdiff_t(std::min(elements.size(), out.size()));
    for (const Visit& v : _scratch) {
        const auto it = std::lower_bound(first, last, v.go, std::less<GameObject*>());
        if (it != last && *it == v.go) out[size_t(it - first)] = v.screen;
    }
    return true;
}

// Converts a screen point into the space the canvas's visits are in, so that their rectangles can
// be compared with it. It fails when a world canvas has no active camera, or when the ray misses
// its plane between the near and far planes.
bool UISystem::CanvasPoint(const Canvas* canvas, Vector2 p, Vector2& out, float* distance) const {
    if (!canvas->isWorldSpace()) {
        out = p;
        if (distance) *distance = 0;
        return true;
    }
    Camera* cam = CameraOf(canvas);
    if (!cam || !cam->isActiveAndEnabled()) return false;
    // The ray from the camera through the point, met with the canvas's plane (its local z = 0).
    Vector3 nearP = cam->ScreenToWorldPoint({p.x, p.y, cam->nearClipPlane});
    Vector3 farP = cam->ScreenToWorldPoint({p.x, p.y, cam->farClipPlane});
    Transform* t = canvas->transform();
    Vector3 normal = t->forward(), dir = farP - nearP;
    float denom = Vector3::Dot(dir, normal);
    // A ray parallel to the canvas never meets its plane, and the division below would blow up.
    if (std::fabs(denom) < 1e-9f) return false;
    // k is the fraction of the way from the near to the far plane. Looking straight ahead with
    // planes at 1 and 101 and the canvas at 26, it is 25 / 100 = 0.25. Values outside 0..1 lie in
    // front of the near plane or beyond the far one.
    float k = Vector3::Dot(t->position() - nearP, normal) / denom;
    if (k < 0 || k > 1) return false;
    Vector3 local = t->InverseTransformPoint(nearP + dir * k);
    out = {local.x, local.y};
    if (distance) *distance = k;
    return true;
}

// Checks the element's rectangle and clip only. Elements lying on top of it, blocksRaycasts and
// raycastTarget play no part, unlike in HitTest.
bool UISystem::IsOver(const Component& element, Vector2 p) const {
    Canvas* canvas = RootCanvasOf(element);
    Vector2 local;
    if (!canvas || !CanvasPoint(canvas, p, local)) return false;
    _scratch.clear();
    WalkCanvas(canvas, _scratch);
    for (auto& v : _scratch)
        if (v.go == element.gameObject())
            return v.screen.Contains(local) && (!v.clipped || v.clip.Contains(local));
    return false;
}

// Finds the topmost graphic that takes raycasts at the point, trying screen canvases from the last
// drawn to the first and then world canvases. Alpha and drawsSelf are not asked, so a fully
// transparent graphic or a mask with its graphic hidden can still be hit.
GameObject* UISystem::HitTest(Vector2 p) const {
    auto hitIn = [&](Canvas* canvas, Vector2 local) -> GameObject* {
        _scratch.clear();
        WalkCanvas(canvas, _scratch);
        // Later in the draw order is on top.
        for (auto it = _scratch.rbegin(); it != _scratch.rend(); ++it) {
            const Visit& v = *it;
            if (!v.blocks || !v.go->activeInHierarchy()) continue;
            auto* g = v.go->GetComponent<Graphic>();
            if (g && g->enabled() && g->raycastTarget && v.screen.Contains(local) &&
                (!v.clipped || v.clip.Contains(local)))
                return v.go;
        }
        return nullptr;
    };
    std::vector<Canvas*>& screens = _canvasScratch;
    SortedScreenCanvases(screens);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (GameObject* hit = hitIn(*it, p)) return hit;
    // World canvases under every screen canvas: the highest sorting order, then the nearest, wins.
    GameObject* best = nullptr;
    int bestOrder = 0;
    float bestDistance = 0;
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->isWorldSpace() || !canvas->IsShown() || !IsRootCanvas(canvas)) continue;
        Vector2 local;
        float distance = 0;
        if (!CanvasPoint(canvas, p, local, &distance)) continue;
        GameObject* hit = hitIn(canvas, local);
        if (!hit) continue;
        // Distance decides only between equal sorting orders: order 5 at 0.9 beats order 3 at 0.1.
        // On a full tie the canvas met first stays.
        if (!best || canvas->sortingOrder > bestOrder ||
            (canvas->sortingOrder == bestOrder && distance < bestDistance)) {
            best = hit;
            bestOrder = canvas->sortingOrder;
            bestDistance = distance;
        }
    }
    return best;
}

// Remembers which component took the press of each pointer id, so several fingers are tracked
// independently. The topmost hit alone decides: if neither it nor an ancestor has an active
// handler, the press is dropped and not offered to elements underneath.
void UISystem::ProcessPointers(std::span<const PointerEvent> events) {
    for (const PointerEvent& e : events) {
        PointerEventData data{e.pointerId, e.position, e.type == PointerEventType::Canceled};
        if (e.type == PointerEventType::Down) {
            GameObject* hit = HitTest(e.position);
            // The press goes to the first handler from the hit element up.
            for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
                IPointerDownHandler* handler = nullptr;
                Component* owner = nullptr;
                for (auto& c : t->gameObject()->Components())
                    if (auto* h = dynamic_cast<IPointerDownHandler*>(c.get()); h && c->isActiveAndEnabled()) {
                        handler = h;
                        owner = c.get();
                        break;
                    }
                if (handler) {
                    handler->OnPointerDown(data);
                    _pressed[e.pointerId] = Ref<Component>(owner);
                    break;
                }
            }
        } else {
            // An event of a type other than Down ends the press. Without a recorded press for this
            // pointer there is nobody to tell.
            auto it = _pressed.find(e.pointerId);
            if (it == _pressed.end()) continue;
            Component* owner = it->second.Get();
            // Removed before the handler runs, so the press is already over if OnPointerUp comes
            // back into this system. A null owner makes the cast below yield null, and the release
            // is skipped.
            _pressed.erase(it);
            // The release goes to whoever took the press, wherever the finger is now.
            if (auto* h = dynamic_cast<IPointerUpHandler*>(owner)) h->OnPointerUp(data);
        }
    }
}

// Loads the sprite if it has not been used yet, so the first call for a path may read a file. An
// empty path gives 0 by 0.
void UISystem::SpriteSize(const std::string& path, int& w, int& h) {
    Sprite* s = FindSprite(path);
    w = s ? s->w : 0;
    h = s ? s->h : 0;
}

// Looks for a picture in a fixed order: the cache, registered pictures, built-in ones, then a PNG
// file under the assets path. A failed read is cached as an empty picture, so the file is tried
// and the error logged once, not every frame. Nothing is uploaded here; SpriteSource does that
// when the sprite is drawn.
UISystem::Sprite* UISystem::FindSprite(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = _sprites.find(path);
    if (it != _sprites.end()) return &it->second;
    Sprite s;
    if (auto r = _registered.find(path); r != _registered.end()) {
        s.picture = r->second.first;
        s.border = r->second.second;
    } else if (!BuiltinSprites::Make(path, s.picture, s.border)) {
        std::string file = (std::filesystem::path(Application::assetsPath()) / (path + ".png")).string();
        std::string err;
        if (!PngReader::Read(file, s.picture, err)) {
            s.picture = Image{};
            Log::Error("UI", "sprite " + file + ": " + err + "; drawing a plain rectangle");
        }
    }
    s.w = s.picture.width;
    s.h = s.picture.height;
    return &_sprites.emplace(path, std::move(s)).first->second;
}

void UISystem::EnsureAtlas() {
    if (!_atlas && _renderer) {
        _atlas = std::make_unique<TextureAtlas>(*_renderer);
        _sharedTexts.reserve(128); // more pictures than a screen shows at once
    }
}

// Plain rectangles take a white spot of the atlas, so they share a texture with the sprites packed
// there. Without an atlas texture the source is empty.
UISystem::Source UISystem::Solid() const {
    if (_atlas && _atlas->texture()) return {_atlas->texture(), _atlas->WhiteUv()};
    return {};
}

bool UISystem::SpriteSource(Sprite& s, Source& out) {
    // Leaves out as the caller set it, so EmitGraphic, which starts from Solid(), draws a plain
    // coloured rectangle for a missing picture.
    if (s.picture.IsEmpty() || !_renderer) return false;
    // Checked on each draw because the atlas may no longer hold the entry. A sprite that already
    // has its own texture is not offered to the atlas again.
    if (_atlas && !s.ownTexture && !_atlas->Contains(s.atlasId))
        s.atlasId = _atlas->Add(s.picture.width, s.picture.height, s.picture.rgba.data());
    if (_atlas && _atlas->Contains(s.atlasId)) {
        out = {_atlas->texture(), _atlas->Uv(s.atlasId)};
        return true;
    }
    // Too large for the atlas: a texture of its own, and a draw call of its own.
    if (!s.ownTexture)
        s.ownTexture = _renderer->CreateTexture(s.picture.width, s.picture.height, s.picture.rgba.data()).id;
    out = {TextureHandle{s.ownTexture}, {0, 0, 1, 1}};
    return s.ownTexture != 0;
}

// Opens the fonts on first need. A failure is remembered in _fontsFailed, so the search and the
// error message do not repeat for each text.
bool UISystem::EnsureFonts() {
    if (!_fonts && !_fontsFailed) {
        std::string err;
        _fonts = FontLibrary::Open(FontLibrary::SystemSources(), &err);
        if (!_fonts) {
            _fontsFailed = true;
            Log::Error("UI", "no fonts, texts are not drawn: " + err);
        } else {
            _rasterizer = std::make_unique<TextRasterizer>(*_fonts);
            _cache = std::make_unique<TextLayoutCache>(*_rasterizer);
        }
    }
    // Without a renderer nothing is shown: texts keep their layout, not their pixels.
    if (_rasterizer) _rasterizer->SetDrawsPixels(_renderer != nullptr);
    return _cache != nullptr;
}

// Turns a Text into settings measured in pixels. These settings are part of the cache lookup, so
// the drawing path and LayOutTexts both build them here and ask for the same layouts. The colour
// stays white to let texts that differ only in colour share a bitmap.
TextSettings UISystem::SettingsOf(const UI::Text& text, int boxW, int boxH, float scale) {
    TextSettings ts;
    ts.fontSize = std::max(1, int(std::lround(float(text.fontSize) * scale)));
    ts.bold = text.bold;
    ts.color = Color::White(); // tinted by the quad colour
    ts.boxWidth = boxW;
    ts.boxHeight = boxH;
    ts.wrap = text.wrap;
    // The alignment runs row by row, three to a row: 5 gives column 2 and row 1, which is right
    // and middle.
    int col = text.alignment % 3, row = text.alignment / 3;
    ts.alignH = col == 0 ? TextAlignH::Left : (col == 1 ? TextAlignH::Center : TextAlignH::Right);
    ts.alignV = row == 0 ? TextAlignV::Top : (row == 1 ? TextAlignV::Middle : TextAlignV::Bottom);
    ts.lineSpacing = text.lineSpacing;
    ts.bestFit = text.resizeTextForBestFit;
    ts.minSize = std::max(1, int(std::lround(float(text.resizeTextMinSize) * scale)));
    // Kept at or above minSize so that the best-fit range cannot be empty after scaling and
    // rounding.
    ts.maxSize = std::max(ts.minSize, int(std::lround(float(text.resizeTextMaxSize) * scale)));
    ts.richText = text.richText;
    return ts;
}

// Gets the text's bitmap from the layout cache and makes sure its pixels are on the GPU, in the
// atlas if they fit and otherwise in a texture of the slot's own. The box is in pixels. Nothing is
// uploaded when the slot already shows this bitmap, which is the usual case for a text that does
// not change.
bool UISystem::TextSource(UI::Text& text, int boxW, int boxH, float scale, Source& out) {
    if (!EnsureFonts() || text.text.empty() || boxW <= 0 || boxH <= 0) return false;
    auto bmp = _cache->Get(text.text, SettingsOf(text, boxW, boxH, scale));
    if (!bmp || bmp->width <= 0 || bmp->height <= 0) return false;
    TextSlot& slot = _texts[text.GetInstanceID()];
    slot.life = text.LifeToken();
    slot.lastDrawn = _frame;
    // An id alone proves nothing, since the atlas may have dropped the entry, so it is asked each
    // time.
    bool inAtlas = _atlas && _atlas->Contains(slot.atlasId);
    if (slot.bitmap != bmp.get() || (!inAtlas && !slot.ownTexture)) {
        // Only a changed string (a cache miss or another cached one) goes to the GPU again.
        const uint8_t* px = bmp->pixels.data();
        // The record behind the slot's present atlas entry. Its user count decides below whether
        // the pixels may be overwritten.
        SharedText* mine = nullptr;
        if (inAtlas)
            for (auto& t : _sharedTexts)
                if (t.atlasId == slot.atlasId && t.users > 0) mine = &t;
        // Another text already shows this bitmap, so its entry is shared. The old entry is
        // released before the new one is counted, and a slot already on the record is not counted
        // twice.
        if (SharedText* same = FindSharedText(bmp.get()); same && _atlas && _atlas->Contains(same->atlasId)) {
            if (mine != same) {
                ReleaseTextEntry(slot.atlasId);
                ++same->users;
                slot.atlasId = same->atlasId;
            }
            inAtlas = true;
        } else if (mine && mine->users == 1) {
            // Held by this text alone: new pixels in place, as a text that changes every frame needs.
            inAtlas = _atlas->Update(slot.atlasId, bmp->width, bmp->height, px);
            if (inAtlas)
                mine->bitmap = bmp.get();
            else
                *mine = SharedText{}; // the atlas dropped the entry
        } else if (_atlas) {
            ReleaseTextEntry(slot.atlasId);
            inAtlas = (slot.atlasId = _atlas->Add(bmp->width, bmp->height, px)) >= 0;
            if (inAtlas) {
                SharedText* record = nullptr;
                for (auto& t : _sharedTexts)
                    if (t.users == 0) record = &t;
                if (!record) record = &_sharedTexts.emplace_back();
                *record = SharedText{bmp.get(), slot.atlasId, 1};
            }
        }
        // Exactly one home remains: a slot that made it into the atlas gives up its own texture,
        // and one that did not forgets its atlas id and updates or creates its own.
        if (inAtlas && slot.ownTexture) {
            _renderer->DestroyTexture(TextureHandle{slot.ownTexture});
            slot.ownTexture = 0;
        } else if (!inAtlas) {
            slot.atlasId = -1;
            if (slot.ownTexture)
                _renderer->UpdateTexture(TextureHandle{slot.ownTexture}, bmp->width, bmp->height, px);
            else
                slot.ownTexture = _renderer->CreateTexture(bmp->width, bmp->height, px).id;
        }
        slot.bitmap = bmp.get();
        // Holding the bitmap keeps its address taken, which the pointer comparisons here and in
        // FindSharedText rely on.
        slot.keep = bmp;
    }
    if (inAtlas)
        out = {_atlas->texture(), _atlas->Uv(slot.atlasId)};
    else
        out = {TextureHandle{slot.ownTexture}, {0, 0, 1, 1}};
    return out.texture.IsValid();
}

// Cuts a quad into up to nine parts so that corners keep their size and only the edges and the
// middle stretch. Colour, clip and texture are copied from q into each part.
void UISystem::EmitSliced(const OverlayQuad& q, const Sprite& s, float scale, float ppuMultiplier,
                          std::vector<OverlayQuad>& out) const {
    // The lower limit on the multiplier prevents a division by zero.
    float k = scale / std::max(1e-3f, ppuMultiplier);
    float l = s.border.left * k, r = s.border.right * k, b = s.border.bottom * k, t = s.border.top * k;
    const float W = q.rect.width, H = q.rect.height;
    // Borders wider than the element shrink together so that the corners still meet.
    if (l + r > W && l + r > 0) {
        // Borders of 40 and 40 on an element 60 wide give f = 0.75, so each becomes 30 and the
        // middle column vanishes.
        float f = W / (l + r);
        l *= f;
        r *= f;
    }
    if (b + t > H && b + t > 0) {
        float f = H / (b + t);
        b *= f;
        t *= f;
    }
    const float xs[4] = {q.rect.x, q.rect.x + l, q.rect.x + W - r, q.rect.x + W};
    const float ys[4] = {q.rect.y, q.rect.y + b, q.rect.y + H - t, q.rect.y + H};
    const float sw = float(std::max(1, s.w)), sh = float(std::max(1, s.h));
    const RenderRect& uv = q.uv;
    // The uv cuts use the picture's borders in its own pixels, unaffected by the shrinking above.
    // A left border of 20 in a picture 100 wide cuts at a fifth of the uv width, so a squeezed
    // corner shows its whole picture, only smaller.
    const float us[4] = {uv.x, uv.x + s.border.left / sw * uv.width,
                         uv.x + (sw - s.border.right) / sw * uv.width, uv.XMax()};
    const float vs[4] = {uv.y, uv.y + s.border.bottom / sh * uv.height,
                         uv.y + (sh - s.border.top) / sh * uv.height, uv.YMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Columns or rows without size, from a zero border or a squeezed middle, produce no
            // quad.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            OverlayQuad c = q;
            c.rect = {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            c.uv = {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
            out.push_back(c);
        }
}

// Decides whether a visit draws anything and with what colour: the graphic's own, times the
// button's tint, times the alpha inherited from groups. LayOutTexts uses the same test, so it
// picks the texts a drawn frame would pick.
Graphic* UISystem::ShownGraphic(const Visit& v, Color& color) const {
    if (!v.drawsSelf) return nullptr;
    auto* g = v.go->GetComponent<Graphic>();
    if (!g || !g->enabled() || !v.go->activeInHierarchy()) return nullptr;
    color = g->color;
    if (const Button* btn = TintingButton(*g)) {
        Color t = btn->StateTint();
        color = {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
    }
    color.a *= v.alpha;
    if (color.a <= 0.001f) return nullptr;
    if (v.clipped && (v.clip.width <= 0 || v.clip.height <= 0)) return nullptr;
    return g;
}

// Builds the quad for one visit and hands it to the sink, which knows whether it belongs to the
// screen or to a world canvas. The source starts as plain white and is replaced when the graphic
// has a picture, so a graphic without one comes out as a coloured rectangle.
template <class Sink> void UISystem::EmitGraphic(const Visit& v, Sink& sink) {
    Color color;
    Graphic* g = ShownGraphic(v, color);
    if (!g) return;
    OverlayQuad q;
    q.rect = {v.screen.x, v.screen.y, v.screen.width, v.screen.height};
    q.color = color;
    q.clipped = v.clipped;
    q.clip = {v.clip.x, v.clip.y, v.clip.width, v.clip.height};
    Source src = Solid();
    if (auto* img = dynamic_cast<UI::Image*>(g)) {
        Sprite* sprite = FindSprite(img->sprite);
        if (sprite) SpriteSource(*sprite, src);
        q.texture = src.texture;
        q.uv = src.uv;
        // Slicing needs a border to cut at. With a zero border the picture falls through and is
        // stretched as one quad.
        if (img->type == 1 && sprite && !sprite->border.IsZero()) {
            _quadScratch.clear();
            EmitSliced(q, *sprite, v.scale, img->pixelsPerUnitMultiplier, _quadScratch);
            for (const OverlayQuad& part : _quadScratch)
                sink.Add(part);
            return;
        }
        // Fill method 4 sweeps round from the top, and any other value fills horizontally from the
        // left, or from the right when fillOrigin is 1.
        if (img->type == 3) {
            q.fill = img->fillMethod == 4 ? OverlayQuad::Fill::Radial360 : OverlayQuad::Fill::Horizontal;
            q.origin = img->fillMethod == 4
                           ? OverlayQuad::Origin::Top
                           : (img->fillOrigin == 1 ? OverlayQuad::Origin::Right : OverlayQuad::Origin::Left);
            q.clockwise = img->fillClockwise;
            q.fillAmount = img->fillAmount;
        }
    } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
        if (raw->liveTexture) {
            // A texture made in code (a video's frames) changes every frame: drawn on its own, not atlased.
            q.texture = raw->liveTexture;
            q.uv = {raw->uvRect.x, raw->uvRect.y, raw->uvRect.width, raw->uvRect.height};
        } else {
            Sprite* sprite = FindSprite(raw->texture);
            if (sprite) SpriteSource(*sprite, src);
            q.texture = src.texture;
            // The element's uv window within the picture's place in the atlas.
            q.uv = {src.uv.x + raw->uvRect.x * src.uv.width, src.uv.y + raw->uvRect.y * src.uv.height,
                    raw->uvRect.width * src.uv.width, raw->uvRect.height * src.uv.height};
        }
    } else if (auto* text = dynamic_cast<Text*>(g)) {
        // The visit's rectangle already includes the canvas scale, so the box needs only
        // pixelScale. The font size is still in canvas units and takes fontScale, which for screen
        // canvases has both factors: with a scaleFactor of 2 and 3 pixels per point, size 10
        // becomes 60.
        int bw = int(std::lround(v.screen.width * sink.pixelScale)),
            bh = int(std::lround(v.screen.height * sink.pixelScale));
        if (!TextSource(*text, bw, bh, sink.fontScale, src)) return;
        q.texture = src.texture;
        q.uv = src.uv;
    }
    sink.Add(q);
}

namespace {
// Screen canvases: quads in screen points, drawn after every camera.
struct OverlaySink {
    RenderFrame& frame;
    float pixelScale, fontScale;
    void Add(const OverlayQuad& q) { frame.overlay.push_back(q); }
};

// World canvases: textured quads in the canvas's plane, seen by every camera whose culling mask takes the
// canvas's layer, as meshes are: the wide and the turning cameras show the stage's sign and the floating
// money texts too, not only the camera that takes the canvas's pointer presses.
// Whether a world canvas can be in a camera's picture: its layer in the camera's mask and its bounding
// circle at least partly on screen. Canvases far out of view (the store's signs behind the machine's
// camera) are then neither walked nor drawn.
bool Sees(const Camera& cam, const Canvas& canvas) {
    if (!(cam.cullingMask & (1u << (canvas.gameObject()->layer & 31)))) return false;
    const Transform* t = canvas.transform();
    const Vector3 scale = t->lossyScale();
    const float radius =
        0.5f * std::hypot(canvas.worldSize.x * std::fabs(scale.x), canvas.worldSize.y * std::fabs(scale.y));
    const Vector3 p = cam.WorldToScreenPoint(t->position());
    if (p.z < -radius || p.z - radius > cam.farClipPlane) return false;
    if (p.z <= radius) return true; // reaches the camera's plane: too near to judge by its centre
    const float h = float(Camera::ScreenHeight()), w = float(Camera::ScreenWidth());
    // Screen pixels per world unit at the canvas's depth, to turn the radius into a margin around
    // the screen. An orthographic size of 5 on a height of 1000 gives 100, so a radius of 2.5
    // still counts up to 250 pixels outside the edge.
    const float perUnit = cam.orthographic
                              ? h / (2 * cam.orthographicSize)
                              : h / (2 * p.z * std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f));
    const float r = radius * perUnit;
    return p.x > -r && p.x < w + r && p.y > -r && p.y < h + r;
}

struct WorldSink {
    RenderFrame& frame;
    float pixelScale, fontScale;
    Canvas* canvas;
    unsigned seenBy; // bit i: frame camera i sees the canvas
    void Add(const OverlayQuad& in) {
        OverlayQuad q = in;
        if (q.clipped) {
            // World quads are plain rectangles: cut the rectangle and its uv window alike.
            float x0 = std::max(q.rect.x, q.clip.x), y0 = std::max(q.rect.y, q.clip.y);
            float x1 = std::min(q.rect.XMax(), q.clip.XMax()), y1 = std::min(q.rect.YMax(), q.clip.YMax());
            if (x1 <= x0 || y1 <= y0) return;
            // The uv window loses the same share as the rectangle: cutting the left 25 of a width
            // of 100 moves uv.x by a quarter of the uv width and leaves three quarters of it.
            RenderRect uv{q.uv.x + (x0 - q.rect.x) / q.rect.width * q.uv.width,
                          q.uv.y + (y0 - q.rect.y) / q.rect.height * q.uv.height,
                          (x1 - x0) / q.rect.width * q.uv.width, (y1 - y0) / q.rect.height * q.uv.height};
            q.rect = {x0, y0, x1 - x0, y1 - y0};
            q.uv = uv;
        }
        WorldQuad w;
        Vector3 center{q.rect.x + q.rect.width * 0.5f, q.rect.y + q.rect.height * 0.5f, 0};
        // The matrix only moves the quad's centre into place on the canvas plane. Width and height
        // travel in size, so the local matrix has unit scale.
        w.model = canvas->transform()->localToWorldMatrix() *
                  Matrix4x4::TRS(center, Quaternion::Identity(), Vector3::One());
        w.size = {q.rect.width, q.rect.height};
        w.texture = q.texture;
        w.color = q.color;
        w.uv = q.uv;
        w.sortingOrder = canvas->sortingOrder;
        // Bits are matched to cameras by index, so frame.cameras must be in the same order as the
        // FrameCameras() list from which seenBy was made. The limit of 32 is the number of bits
        // used in the mask.
        for (size_t i = 0; i < frame.cameras.size() && i < 32; ++i)
            if (seenBy & (1u << i)) frame.cameras[i].worldQuads.push_back(w);
    }
};
} // namespace

// Adds the quads of the screen canvases and then those of the world canvases to the frame. It only
// appends, which lets Emit cut the result off and call it a second time.
void UISystem::EmitAll(RenderFrame& frame) {
    Vector2 screen = Canvas::ScreenSize();
    frame.overlayWidth = screen.x;
    frame.overlayHeight = screen.y;
    // Converts the canvases' points to frame pixels, so texts are rasterized at the resolution
    // they are shown at. With no screen width it falls back to 1 instead of dividing by zero.
    float pixelsPerPoint = screen.x > 0 ? float(frame.width) / screen.x : 1.0f;

    SortedScreenCanvases(_canvasScratch);
    for (Canvas* canvas : _canvasScratch) {
        std::vector<Visit>& visits = _scratch;
        visits.clear();
        WalkCanvas(canvas, visits);
        OverlaySink sink{frame, pixelsPerPoint, canvas->scaleFactor() * pixelsPerPoint};
        CollectTints(visits);
        for (auto& v : visits)
            EmitGraphic(v, sink);
    }

    const auto& cams = RenderSystem::Instance().FrameCameras();
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->isWorldSpace() || !canvas->isActiveAndEnabled() || !IsRootCanvas(canvas)) continue;
        unsigned seenBy = 0;
        for (size_t i = 0; i < cams.size() && i < 32; ++i)
            if ((!canvas->onlyWorldCamera || cams[i] == CameraOf(canvas)) && Sees(*cams[i], *canvas))
                seenBy |= 1u << i;
        // Checked before the walk, so a canvas that no camera sees costs neither a tree walk nor
        // text layout.
        if (!seenBy) continue;
        std::vector<Visit>& visits = _scratch;
        visits.clear();
        WalkCanvas(canvas, visits);
        WorldSink sink{frame, WORLD_TEXT_DENSITY, WORLD_TEXT_DENSITY, canvas, seenBy};
        CollectTints(visits);
        for (auto& v : visits)
            EmitGraphic(v, sink);
    }
}

// Runs the text layouts of a frame when there is no renderer, so the layout cache is used and
// TextLayouts() counts as in a drawn frame. Visibility tests, box rounding and settings have to
// match EmitGraphic and TextSource; if they drift apart, different layouts are asked for.
void UISystem::LayOutTexts(int width) {
    if (_renderer) return; // a drawn frame lays them out itself
    if (_cache) _cache->NextFrame();
    Vector2 screen = Canvas::ScreenSize();
    const float pixelsPerPoint = screen.x > 0 ? float(width) / screen.x : 1.0f;
    auto layOut = [&](Canvas* canvas, float pixelScale, float fontScale) {
        std::vector<Visit>& visits = _scratch;
        visits.clear();
        WalkCanvas(canvas, visits);
        CollectTints(visits);
        for (const Visit& v : visits) {
            Color color;
            auto* text = v.go->GetComponent<Text>();
            // ShownGraphic returns the object's Graphic, so the comparison also skips a Text that
            // is not the component which would be drawn.
            if (!text || ShownGraphic(v, color) != text || text->text.empty()) continue;
            const int bw = int(std::lround(v.screen.width * pixelScale)),
                      bh = int(std::lround(v.screen.height * pixelScale));
            if (bw <= 0 || bh <= 0 || !EnsureFonts()) continue;
            _cache->Get(text->text, SettingsOf(*text, bw, bh, fontScale));
        }
    };
    // The canvases a drawn frame would show, in its order, at its densities.
    SortedScreenCanvases(_canvasScratch);
    for (Canvas* canvas : _canvasScratch)
        layOut(canvas, pixelsPerPoint, canvas->scaleFactor() * pixelsPerPoint);
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->isWorldSpace() || !canvas->isActiveAndEnabled() || !IsRootCanvas(canvas)) continue;
        // A drawn frame shows a world canvas to every camera that sees it, or to its own camera only.
        if (canvas->onlyWorldCamera) {
            Camera* camera = CameraOf(canvas);
            if (!camera || !camera->isActiveAndEnabled()) continue;
        }
        layOut(canvas, WORLD_TEXT_DENSITY, WORLD_TEXT_DENSITY);
    }
}

// Does the upkeep before building: the atlas must exist before sources are asked for, and stale
// texts are released first so that their room is free for this frame's uploads.
void UISystem::Emit(RenderFrame& frame) {
    if (!_renderer) return;
    EnsureAtlas();
    if (_cache) _cache->NextFrame();
    // Every 600 frames, slots whose Text no longer exists are removed along with their texture or
    // their share of an atlas entry.
    if (++_frame % 600 == 0)
        std::erase_if(_texts, [&](auto& kv) {
            if (!kv.second.life.expired()) return false;
            if (kv.second.ownTexture) _renderer->DestroyTexture(TextureHandle{kv.second.ownTexture});
            ReleaseTextEntry(kv.second.atlasId);
            return true;
        });
    // Every 30 frames, texts not drawn for more than IDLE_TEXT_FRAMES give up their atlas room.
    // The slot stays, and since its id is then -1, TextSource finds or adds the pixels again when
    // the text is next shown.
    if (_atlas && _frame % 30 == 0)
        for (auto& [id, slot] : _texts)
            if (slot.atlasId >= 0 && _frame - slot.lastDrawn > IDLE_TEXT_FRAMES) {
                ReleaseTextEntry(slot.atlasId);
                slot.atlasId = -1;
            }
    // Other contributors may already have put quads into the frame. These starting sizes let a
    // rebuild cut off only what the UI added.
    const size_t overlayStart = frame.overlay.size();
    // Read after the releases above, so that only a change made while the quads are being built
    // triggers the rebuild.
    const uint64_t generation = _atlas ? _atlas->Generation() : 0;
    std::vector<size_t>& worldStarts = _worldStarts;
    worldStarts.clear();
    for (auto& cam : frame.cameras)
        worldStarts.push_back(cam.worldQuads.size());
    EmitAll(frame);
    if (_atlas && _atlas->Generation() != generation) {
        // The atlas packed itself again while the frame was built: quads made before that point at old
        // places, so build the UI again (everything is in place now).
        frame.overlay.resize(overlayStart);
        for (size_t i = 0; i < frame.cameras.size() && i < worldStarts.size(); ++i)
            frame.cameras[i].worldQuads.resize(worldStarts[i]);
        EmitAll(frame);
    }
}

} // namespace kw
