#pragma once
// Where floating money texts may go on screen: inside the screen, clear of every HUD widget of the machine
// view and of the texts still rising, so a burst spreads instead of stacking. The widgets' rectangles are
// read once a frame; the texts' footprints are kept until their rise ends.
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace kw {
class Camera;
class Canvas;
class GameObject;
} // namespace kw

namespace game {

class HudKeepOut {
  public:
    static constexpr int MAX_WIDGETS = 48;
    static constexpr int MAX_TEXTS = 64;

    // The widgets kept clear: every child of the HUD canvas, and the children of one that has no graphic
    // of its own (the stage buttons' panel); the effect layers given are left out (ripples, flying coins),
    // since they come and go over everything.
    void Collect(kw::GameObject* canvasRoot, std::initializer_list<const kw::GameObject*> effects);
    // Reads this frame's rectangles of the widgets shown; none when the HUD itself is hidden. The world
    // canvases of the stage on screen (its sign) are kept clear too, as the camera on screen shows them.
    void Refresh(kw::GameObject* stage);
    bool HudShown() const { return _hudShown; }

    bool HitsWidget(const kw::UIRect& r) const;
    bool HitsText(const kw::UIRect& r, double now) const;
    // Holds a shown text's footprint (its rectangle from start to end of its rise) until `until`.
    void AddText(const kw::UIRect& footprint, double until);
    // Where a text whose footprint starts as given fits, moved as little as it can be: inside the screen,
    // clear of the widgets and of the other texts. False when there is no such place.
    bool FindRoom(const kw::UIRect& footprint, double now, kw::Vector2& shift) const;

    // The camera whose picture fills the screen: the active camera of the highest depth (the wide camera
    // during fever, the turning one in 360° mode), or null.
    static kw::Camera* ScreenCamera();
    // Screen box of a world-space canvas as a camera sees it; false when it is behind the camera.
    static bool CanvasScreenRect(const kw::GameObject& canvasObject, const kw::Camera& cam, kw::UIRect& out);

  private:
    kw::Ref<kw::GameObject> _canvasRoot;
    std::array<kw::Ref<kw::GameObject>, MAX_WIDGETS> _widgets;
    std::array<kw::GameObject*, MAX_WIDGETS> _widgetPointers{};
    std::array<kw::UIRect, MAX_WIDGETS> _widgetRects{};
    int _widgetCount = 0;
    // The stage's own world canvases, looked up again only when another stage comes on screen.
    static constexpr int MAX_SIGNS = 4;
    kw::Ref<kw::GameObject> _stage;
    std::vector<kw::Canvas*> _stageCanvases;
    std::array<kw::UIRect, MAX_SIGNS> _signRects{};
    int _signCount = 0;
    bool _hudShown = true;
    struct Footprint {
        kw::UIRect rect;
        double until = -1;
    };
    std::array<Footprint, MAX_TEXTS> _texts{};
    int _nextText = 0;
};

} // namespace game
