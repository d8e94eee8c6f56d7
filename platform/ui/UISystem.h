#pragma once
// Lays out the canvases each frame, turns their graphics into overlay and world quads, and routes pointer
// presses to the topmost element under them.
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RectTransform.h"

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
class Text;
} // namespace UI
class TextLayoutCache;
class TextRasterizer;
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

    // The element's rectangle in screen points (overlay canvases), after anchors and scales.
    bool ScreenRect(const Component& element, UIRect& out) const;
    bool IsOver(const Component& element, Vector2 screenPoint) const;
    // The topmost raycast target under a screen point, or null.
    GameObject* HitTest(Vector2 screenPoint) const;
    // Pixel size of a sprite (0 x 0 when it cannot be read).
    void SpriteSize(const std::string& path, int& w, int& h);
    // Texts laid out since the start (a cache hit does not count).
    uint64_t TextLayouts() const;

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
    };
    void Walk(GameObject* go, const UIRect& parentLayout, const Map& parentMap, float alpha, bool blocks,
              Canvas* canvas, std::vector<Visit>& out) const;
    std::vector<Canvas*> SortedOverlayCanvases() const;
    // The button whose state tints this graphic: the one targeting it, else its own untargeted one.
    const UI::Button* TintingButton(const UI::Graphic& g) const;
    void CollectTints(const std::vector<Visit>& visits);
    uint32_t SpriteTexture(const std::string& path, int& w, int& h);
    uint32_t TextTexture(UI::Text& text, int boxW, int boxH, float scale);

    IRenderer* _renderer = nullptr;
    std::unique_ptr<FontLibrary> _fonts;
    std::unique_ptr<TextRasterizer> _rasterizer;
    std::unique_ptr<TextLayoutCache> _cache;
    bool _fontsFailed = false;
    struct Sprite {
        uint32_t texture = 0;
        int w = 0, h = 0;
    };
    std::map<std::string, Sprite> _sprites;
    struct TextSlot {
        std::weak_ptr<const void> life;
        uint32_t texture = 0;
        const void* bitmap = nullptr;
        std::shared_ptr<const void> keep;
    };
    std::map<int, TextSlot> _texts;
    std::map<int, Ref<Component>> _pressed; // pointer id -> element that took the press
    mutable std::vector<Visit> _scratch;
    std::vector<std::pair<const UI::Graphic*, const UI::Button*>> _tints;
    long long _frame = 0;
};

} // namespace kw
