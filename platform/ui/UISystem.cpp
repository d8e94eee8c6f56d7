#include "platform/ui/UISystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/Camera.h"
#include "platform/render/IRenderer.h"
#include "platform/render/PngReader.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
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

UISystem& UISystem::Instance() {
    return Engine::Get().Subsystem<UISystem>([](Engine&) {
        std::unique_ptr<UISystem> ui(new UISystem());
        // Canvases draw over the scene in every frame the render system builds.
        RenderSystem::Instance().AddFrameContributor([raw = ui.get()](RenderFrame& f) { raw->Emit(f); });
        return ui;
    });
}

UISystem::UISystem() = default;
UISystem::~UISystem() = default;

void UISystem::SetRenderer(IRenderer* renderer) {
    _renderer = renderer;
    _sprites.clear();
    _texts.clear();
}

uint64_t UISystem::TextLayouts() const { return _cache ? _cache->Misses() : 0; }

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
} // namespace

std::vector<Canvas*> UISystem::SortedOverlayCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::All())
        if (!c->isWorldSpace() && c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UISystem::Walk(GameObject* go, const UIRect& parentLayout, const Map& parentMap, float alpha, bool blocks,
                    Canvas* canvas, std::vector<Visit>& out) const {
    if (!go->activeSelf() || go->IsDestroying()) return;
    UIRect layout = parentLayout;
    Map map = parentMap;
    if (auto* rt = go->GetComponent<RectTransform>()) {
        layout = rt->RectIn(parentLayout);
        // The transform's scale (button punches, pop-ups) works about the pivot.
        Vector3 s = go->transform()->localScale();
        float px = layout.x + rt->pivot.x * layout.width, py = layout.y + rt->pivot.y * layout.height;
        Map local{s.x, s.y, px - px * s.x, py - py * s.y};
        map = {parentMap.sx * local.sx, parentMap.sy * local.sy, parentMap.sx * local.tx + parentMap.tx,
               parentMap.sy * local.ty + parentMap.ty};
    }
    if (auto* g = go->GetComponent<CanvasGroup>()) {
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
    }
    Vector2 a = map.Apply({layout.x, layout.y});
    Vector2 b = map.Apply({layout.x + layout.width, layout.y + layout.height});
    out.push_back({go, {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, alpha,
                   blocks, canvas});
    for (Transform* c : go->transform()->Children()) Walk(c->gameObject(), layout, map, alpha, blocks, canvas, out);
}

bool UISystem::ScreenRect(const Component& element, UIRect& out) const {
    // Walks the element's canvas and picks the element's visit; fine for the handful of queries per frame.
    Transform* t = element.transform();
    Canvas* canvas = nullptr;
    for (Transform* p = t; p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<Canvas>()) canvas = c;
    if (!canvas || canvas->isWorldSpace()) return false;
    _scratch.clear();
    float s = canvas->scaleFactor();
    UIRect root = canvas->RootRect();
    Map m{s, s, 0, 0};
    for (Transform* c : canvas->transform()->Children())
        Walk(c->gameObject(), root, m, RootAlpha(canvas), RootBlocks(canvas), canvas, _scratch);
    for (auto& v : _scratch)
        if (v.go == element.gameObject()) {
            out = v.screen;
            return true;
        }
    return false;
}

bool UISystem::IsOver(const Component& element, Vector2 p) const {
    UIRect r;
    return ScreenRect(element, r) && r.Contains(p);
}

GameObject* UISystem::HitTest(Vector2 p) const {
    GameObject* hit = nullptr;
    for (Canvas* canvas : SortedOverlayCanvases()) {
        std::vector<Visit> visits;
        float s = canvas->scaleFactor();
        Map m{s, s, 0, 0};
        for (Transform* c : canvas->transform()->Children())
            Walk(c->gameObject(), canvas->RootRect(), m, RootAlpha(canvas), RootBlocks(canvas), canvas, visits);
        // Later in the draw order is on top.
        for (auto& v : visits) {
            if (!v.blocks || !v.go->activeInHierarchy()) continue;
            auto* g = v.go->GetComponent<Graphic>();
            if (g && g->enabled() && g->raycastTarget && v.screen.Contains(p)) hit = v.go;
        }
    }
    return hit;
}

void UISystem::ProcessPointers(std::span<const PointerEvent> events) {
    for (const PointerEvent& e : events) {
        PointerEventData data{e.pointerId, e.position};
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
            auto it = _pressed.find(e.pointerId);
            if (it == _pressed.end()) continue;
            Component* owner = it->second.Get();
            _pressed.erase(it);
            // The release goes to whoever took the press, wherever the finger is now.
            if (auto* h = dynamic_cast<IPointerUpHandler*>(owner)) h->OnPointerUp(data);
        }
    }
}

void UISystem::SpriteSize(const std::string& path, int& w, int& h) {
    w = h = 0;
    if (_renderer) SpriteTexture(path, w, h);
}

uint32_t UISystem::SpriteTexture(const std::string& path, int& w, int& h) {
    auto it = _sprites.find(path);
    if (it == _sprites.end()) {
        Sprite s;
        std::string file = (std::filesystem::path(Application::assetsPath()) / (path + ".png")).string();
        Image img;
        std::string err;
        if (PngReader::Read(file, img, err)) {
            s.texture = _renderer->CreateTexture(img.width, img.height, img.rgba.data()).id;
            s.w = img.width;
            s.h = img.height;
        } else {
            Log::Error("UI", "sprite " + file + ": " + err + "; drawing a plain rectangle");
        }
        it = _sprites.emplace(path, s).first;
    }
    w = it->second.w;
    h = it->second.h;
    return it->second.texture;
}

uint32_t UISystem::TextTexture(UI::Text& text, int boxW, int boxH, float scale) {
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
    if (!_cache || text.text.empty() || boxW <= 0 || boxH <= 0) return 0;
    TextSettings ts;
    ts.fontSize = std::max(1, int(std::lround(float(text.fontSize) * scale)));
    ts.bold = text.bold;
    ts.color = Color::White(); // tinted by the quad colour
    ts.boxWidth = boxW;
    ts.boxHeight = boxH;
    ts.wrap = text.wrap;
    int col = text.alignment % 3, row = text.alignment / 3;
    ts.alignH = col == 0 ? TextAlignH::Left : (col == 1 ? TextAlignH::Center : TextAlignH::Right);
    ts.alignV = row == 0 ? TextAlignV::Top : (row == 1 ? TextAlignV::Middle : TextAlignV::Bottom);
    ts.lineSpacing = text.lineSpacing;
    ts.bestFit = text.resizeTextForBestFit;
    ts.minSize = std::max(1, int(std::lround(float(text.resizeTextMinSize) * scale)));
    ts.maxSize = std::max(ts.minSize, int(std::lround(float(text.resizeTextMaxSize) * scale)));
    ts.richText = text.richText;
    auto bmp = _cache->Get(text.text, ts);
    TextSlot& slot = _texts[text.GetInstanceID()];
    slot.life = text.LifeToken();
    if (slot.bitmap != bmp.get()) {
        // Only a changed string (a cache miss or another cached one) goes to the GPU again.
        if (slot.texture)
            _renderer->UpdateTexture(TextureHandle{slot.texture}, bmp->width, bmp->height, bmp->pixels.data());
        else
            slot.texture = _renderer->CreateTexture(bmp->width, bmp->height, bmp->pixels.data()).id;
        slot.bitmap = bmp.get();
        slot.keep = bmp;
    }
    return slot.texture;
}

void UISystem::Emit(RenderFrame& frame) {
    if (!_renderer) return;
    if (++_frame % 600 == 0)
        std::erase_if(_texts, [&](auto& kv) {
            if (!kv.second.life.expired()) return false;
            if (kv.second.texture) _renderer->DestroyTexture(TextureHandle{kv.second.texture});
            return true;
        });
    Vector2 screen = Canvas::ScreenSize();
    frame.overlayWidth = screen.x;
    frame.overlayHeight = screen.y;
    float pixelsPerPoint = screen.x > 0 ? float(frame.width) / screen.x : 1.0f;

    auto emitGraphic = [&](const Visit& v, auto&& sink) {
        auto* g = v.go->GetComponent<Graphic>();
        if (!g || !g->enabled() || !v.go->activeInHierarchy()) return;
        Color color = g->color;
        if (auto* btn = v.go->GetComponent<Button>(); btn && (!btn->targetGraphic || btn->targetGraphic == g)) {
            Color t = btn->StateTint();
            color = {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
        }
        color.a *= v.alpha;
        if (color.a <= 0.001f) return;
        OverlayQuad q;
        q.rect = {v.screen.x, v.screen.y, v.screen.width, v.screen.height};
        q.color = color;
        if (auto* img = dynamic_cast<UI::Image*>(g)) {
            int w = 0, h = 0;
            if (!img->sprite.empty()) q.texture = TextureHandle{SpriteTexture(img->sprite, w, h)};
            if (img->type == 3) {
                q.fill = img->fillMethod == 4 ? OverlayQuad::Fill::Radial360 : OverlayQuad::Fill::Horizontal;
                q.origin = img->fillMethod == 4 ? OverlayQuad::Origin::Top
                                                : (img->fillOrigin == 1 ? OverlayQuad::Origin::Right : OverlayQuad::Origin::Left);
                q.clockwise = img->fillClockwise;
                q.fillAmount = img->fillAmount;
            }
        } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
            int w = 0, h = 0;
            if (!raw->texture.empty()) q.texture = TextureHandle{SpriteTexture(raw->texture, w, h)};
            q.uv = {raw->uvRect.x, raw->uvRect.y, raw->uvRect.width, raw->uvRect.height};
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            float scale = sink.pixelScale;
            int bw = int(std::lround(v.screen.width * scale)), bh = int(std::lround(v.screen.height * scale));
            uint32_t tex = TextTexture(*text, bw, bh, sink.fontScale);
            if (!tex) return;
            q.texture = TextureHandle{tex};
        }
        sink.Add(q, v);
    };

    // Screen overlay canvases, lowest sorting order first.
    struct OverlaySink {
        RenderFrame& frame;
        float pixelScale, fontScale;
        void Add(const OverlayQuad& q, const Visit&) { frame.overlay.push_back(q); }
    };
    for (Canvas* canvas : SortedOverlayCanvases()) {
        std::vector<Visit>& visits = _scratch;
        visits.clear();
        float s = canvas->scaleFactor();
        Map m{s, s, 0, 0};
        for (Transform* c : canvas->transform()->Children())
            Walk(c->gameObject(), canvas->RootRect(), m, RootAlpha(canvas), RootBlocks(canvas), canvas, visits);
        OverlaySink sink{frame, pixelsPerPoint, s * pixelsPerPoint};
        for (auto& v : visits) emitGraphic(v, sink);
    }

    // World canvases become textured quads seen by their camera.
    struct WorldSink {
        RenderFrame& frame;
        float pixelScale, fontScale;
        Canvas* canvas;
        size_t cameraIndex;
        void Add(const OverlayQuad& q, const Visit&) {
            WorldQuad w;
            Vector3 center{q.rect.x + q.rect.width * 0.5f, q.rect.y + q.rect.height * 0.5f, 0};
            w.model = canvas->transform()->localToWorldMatrix() * Matrix4x4::TRS(center, Quaternion::Identity(), Vector3::One());
            w.size = {q.rect.width, q.rect.height};
            w.texture = q.texture;
            w.color = q.color;
            w.uv = q.uv;
            w.sortingOrder = canvas->sortingOrder;
            frame.cameras[cameraIndex].worldQuads.push_back(w);
        }
    };
    const auto& cams = RenderSystem::Instance().FrameCameras();
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->isWorldSpace() || !canvas->isActiveAndEnabled()) continue;
        Camera* cam = canvas->worldCamera ? canvas->worldCamera : Camera::main();
        auto it = std::find(cams.begin(), cams.end(), cam);
        if (it == cams.end()) continue;
        std::vector<Visit>& visits = _scratch;
        visits.clear();
        Map m{1, 1, 0, 0};
        for (Transform* c : canvas->transform()->Children())
            Walk(c->gameObject(), canvas->RootRect(), m, RootAlpha(canvas), RootBlocks(canvas), canvas, visits);
        // World text is rasterised at a fixed density per canvas unit so it stays crisp at common zooms.
        const float density = 2.0f;
        WorldSink sink{frame, density, density, canvas, size_t(it - cams.begin())};
        for (auto& v : visits) emitGraphic(v, sink);
    }
}

} // namespace kw
