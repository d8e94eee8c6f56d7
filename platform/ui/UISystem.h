#pragma once
// Lays out the canvases each frame, turns their graphics into overlay and world quads, and routes pointer
// presses to the topmost element under them.
//
// Every sprite and text is drawn from one texture atlas (solid rectangles from its white block), so the
// whole UI of a screen costs one draw call, plus one per camera that sees world canvases. Canvases draw in
// this order, later on top: camera-bound canvases (by camera depth, then sorting order), overlay canvases
// (by sorting order), the top layer; world canvases draw with their camera. Pointer presses go the other
// way: top layer first, world canvases last.
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Image.h"
#include "platform/render/RenderRect.h"
#include "platform/render/ResourceHandle.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteBorder.h"
#include "platform/ui/TextSettings.h"

#include "platform/render/OverlayQuad.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kw {

class Canvas;
class Component;
class FontLibrary;
class GameObject;
class IRenderer;
namespace UI {
class Button;
class Graphic;
class Image;
class Text;
} // namespace UI
class TextLayoutCache;
class TextRasterizer;
class TextureAtlas;
struct PointerEvent;
struct RenderFrame;

class UISystem {
  public:
    static UISystem& Instance();
    ~UISystem();

    // Textures for sprites and texts live in this renderer.
    void SetRenderer(IRenderer* renderer);
    // Pointer presses and releases of this frame, in order, in screen points.
    void ProcessPointers(std::span<const PointerEvent> events);
    // Adds every canvas's quads to the frame.
    void Emit(RenderFrame& frame);
    // For a frame nothing draws (no renderer): lays out every text such a frame would show, at the sizes it
    // would have, and draws no pixel. Does nothing while there is a renderer.
    void LayOutTexts(int width);

    // The element's rectangle in screen points (overlay and camera-bound canvases), after anchors and scales.
    bool ScreenRect(const Component& element, UIRect& out) const;
    // The same for many elements of one overlay canvas in one walk: out[i] is the rectangle of elements[i],
    // or an empty one (width 0) for an element not shown. The elements come sorted by address, so each
    // element of the walk is looked up in them by halves. False when the canvas is not a screen canvas.
    bool ScreenRects(Canvas& canvas, std::span<GameObject* const> elements, std::span<UIRect> out) const;
    // Whether a screen point falls on the element, on any kind of canvas (world canvases by their camera's
    // ray).
    bool IsOver(const Component& element, Vector2 screenPoint) const;
    // The topmost raycast target under a screen point, or null.
    GameObject* HitTest(Vector2 screenPoint) const;
    // Pixel size of a sprite (0 x 0 when it cannot be read).
    void SpriteSize(const std::string& path, int& w, int& h);
    // Texts laid out since the start (a cache hit does not count).
    uint64_t TextLayouts() const;

    // A picture drawn in code, used wherever a sprite of that path is asked for (kept across renderers).
    void RegisterSprite(const std::string& path, Image picture, SpriteBorder border = {});
    bool IsRegisteredSprite(const std::string& path) const { return _registered.count(path) > 0; }
    // The canvas above all others, for fullscreen ads, the banner and the rating sheet: put a widget or a
    // canvas under its transform. Made on first use; it lives across scene loads.
    Canvas* TopLayer();
    // Frames a text may go undrawn before its place in the atlas is given up (pooled texts waiting unseen);
    // it comes back from the kept bitmap when it shows again.
    static constexpr int IDLE_TEXT_FRAMES = 120;
    // The atlas every sprite and text is drawn from (null until the first draw).
    const TextureAtlas* Atlas() const { return _atlas.get(); }
    // Sprites and texts drawn from a texture of their own because the atlas had no room: each costs a
    // draw call.
    size_t TexturesOutsideAtlas() const;

  private:
    UISystem();
    struct Map {
        float sx = 1, sy = 1, tx = 0, ty = 0;
        Vector2 Apply(Vector2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    };
    struct Visit {
        GameObject* go;
        UIRect screen; // mapped rectangle (screen points, or canvas-local units for world canvases)
        float alpha;
        bool blocks;
        Canvas* canvas;
        float scale;    // sink units per canvas unit here (sliced borders keep their size)
        bool clipped;   // under a mask
        UIRect clip;    // where it may draw, in the same space as screen
        bool drawsSelf; // false for a mask that hides its own graphic
    };
    struct Sprite {
        int atlasId = -1;
        uint32_t ownTexture = 0; // when the atlas had no room
        int w = 0, h = 0;
        SpriteBorder border;
        Image picture; // kept to place it again should the atlas drop it
        bool loaded = false;
    };
    // Where a quad's pixels come from.
    struct Source {
        TextureHandle texture;
        RenderRect uv{0, 0, 1, 1};
    };

    void Walk(GameObject* go, const UIRect& parentLayout, const Map& parentMap, float alpha, bool blocks,
              Canvas* canvas, bool clipped, const UIRect& clip, std::vector<Visit>& out) const;
    void WalkCanvas(Canvas* canvas, std::vector<Visit>& out) const;
    // Screen canvases in drawing order (bottom first); world canvases in Canvas::All order.
    void SortedScreenCanvases(std::vector<Canvas*>& out) const;
    static Canvas* RootCanvasOf(const Component& element);
    static bool IsRootCanvas(const Canvas* c);
    // The screen point in the canvas's own walk space (screen points, or canvas units for world canvases).
    bool CanvasPoint(const Canvas* canvas, Vector2 screenPoint, Vector2& out,
                     float* distance = nullptr) const;
    // The button whose state tints this graphic: the one targeting it, else its own untargeted one.
    const UI::Button* TintingButton(const UI::Graphic& g) const;
    void CollectTints(const std::vector<Visit>& visits);
    Sprite* FindSprite(const std::string& path);
    bool SpriteSource(Sprite& s, Source& out);
    bool TextSource(UI::Text& text, int boxW, int boxH, float scale, Source& out);
    // Opens the fonts on first use; false when there are none.
    bool EnsureFonts();
    static TextSettings SettingsOf(const UI::Text& text, int boxW, int boxH, float scale);
    // The graphic of the visit when it shows, with its colour after tints and fades; else null.
    UI::Graphic* ShownGraphic(const Visit& v, Color& color) const;
    // World text is laid out at a fixed density per canvas unit so it stays crisp at common zooms.
    static constexpr float WORLD_TEXT_DENSITY = 2.0f;
    Source Solid() const;
    void EnsureAtlas();
    template <class Sink> void EmitGraphic(const Visit& v, Sink& sink);
    void EmitSliced(const OverlayQuad& q, const Sprite& s, float scale, float ppuMultiplier,
                    std::vector<OverlayQuad>& out) const;
    void EmitAll(RenderFrame& frame);

    IRenderer* _renderer = nullptr;
    std::unique_ptr<TextureAtlas> _atlas;
    std::unique_ptr<FontLibrary> _fonts;
    std::unique_ptr<TextRasterizer> _rasterizer;
    std::unique_ptr<TextLayoutCache> _cache;
    bool _fontsFailed = false;
    std::map<std::string, Sprite> _sprites;
    std::map<std::string, std::pair<Image, SpriteBorder>> _registered;
    struct TextSlot {
        std::weak_ptr<const void> life;
        int atlasId = -1;
        uint32_t ownTexture = 0;
        const void* bitmap = nullptr;
        std::shared_ptr<const void> keep;
        long long lastDrawn = 0;
    };
    std::map<int, TextSlot> _texts;
    // Texts that show the same picture (ten floating "+1"s) share one place in the atlas.
    struct SharedText {
        const void* bitmap = nullptr; // null: a free record
        int atlasId = -1;
        int users = 0;
    };
    std::vector<SharedText> _sharedTexts;
    SharedText* FindSharedText(const void* bitmap);
    void ReleaseTextEntry(int atlasId);
    std::map<int, Ref<Component>> _pressed; // pointer id -> element that took the press
    Ref<Canvas> _topLayer;
    mutable std::vector<Visit> _scratch;
    mutable std::vector<Canvas*> _canvasScratch;
    std::vector<OverlayQuad> _quadScratch;
    std::vector<size_t> _worldStarts;
    std::vector<std::pair<const UI::Graphic*, const UI::Button*>> _tints;
    long long _frame = 0;
};

} // namespace kw
