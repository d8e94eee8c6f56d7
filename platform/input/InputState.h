#pragma once
// One frame of touches, mouse, keys and axes: backends feed events into it, the game reads it through Input.
#include "platform/engine/Vector2.h"
#include "platform/input/KeyCode.h"
#include "platform/input/PointerEvent.h"
#include "platform/input/Touch.h"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kw {

class InputState {
  public:
    static constexpr int MOUSE_BUTTON_COUNT = 3; // 0 left, 1 right, 2 middle
    static constexpr double MULTI_TAP_TIME = 0.5;
    static constexpr float MULTI_TAP_DISTANCE = 50.0f;
    static constexpr float AXIS_SENSITIVITY = 3.0f; // units per second towards a pressed direction
    static constexpr float AXIS_GRAVITY = 3.0f;     // units per second back to rest

    // Starts a frame at time (seconds): touches that ended last frame go, the rest become
    // Stationary, and events held back from the previous frame are applied first.
    void BeginFrame(double time);
    // Settles phases (Moved or Stationary), deltas and axes; the queries reflect this frame afterwards.
    void EndFrame();
    double FrameTime() const { return _time; }
    // True between BeginFrame and EndFrame, while backends feed the frame.
    bool InFrame() const { return _inFrame; }

    // What a feeding call asked for, before any holding back; a session recorder listens to these.
    enum class EventKind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseDown,
        MouseUp,
        MouseMove,
        KeyDown,
        KeyUp
    };
    struct FedEvent {
        EventKind kind;
        int code; // fingerId, mouse button or key
        std::optional<Vector2> position;
        double time; // the frame the event lands on
    };
    // Called once per fed event, in feeding order, with the time of the frame it is applied on: an event
    // fed between frames is announced at the start of the next one. Empty stops it.
    void SetObserver(std::function<void(const FedEvent&)> observer) { _observer = std::move(observer); }

    // Feeding. Events fed between frames are applied at the next BeginFrame. A release of something pressed
    // on this same frame is held to the next frame, so a press is always seen for one frame before its
    // release; later events for it wait behind it.
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);
    void TouchUp(int fingerId); // where the touch last was
    void TouchCancel(int fingerId);
    // Button 0 acts as a touch (normally fingerId 0) unless real touches are down.
    void MouseButtonDown(int button, Vector2 position);
    void MouseButtonUp(int button, Vector2 position);
    void MouseMove(Vector2 position);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    void SetScreenSize(int width, int height);

    // The smallest fingerId that no touch uses and no held-back event names.
    int FreeTouchId() const;
    bool IsTouchActive(int fingerId) const;
    bool HasHeldBackEvents() const { return !_deferred.empty(); }

    // Queries.
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    // Out of range logs an error and gives a default touch.
    const Touch& GetTouch(int index) const;
    std::span<const Touch> Touches() const { return _touches; }
    // Button 0 follows the primary pointer: the mouse, or the first finger down.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 MousePosition() const { return _mousePosition; }
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    // "Horizontal" (arrows, A/D) and "Vertical" (arrows, W/S); unknown names log once and give 0.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    std::span<const PointerEvent> PointerEvents() const { return _pointerEvents; }
    Vector2 ScreenSize() const {
        return {static_cast<float>(_screenWidth), static_cast<float>(_screenHeight)};
    }
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }

  private:
    struct Event {
        EventKind kind;
        int code; // fingerId, mouse button or key
        std::optional<Vector2> position;
        bool announced = true; // false while fed between frames and not yet shown to the observer
    };
    struct TouchRecord {
        Touch touch;
        Vector2 frameStart;
        double lastChange = 0;
        bool fromMouse = false;
    };
    struct Axis {
        float raw = 0;
        float value = 0;
    };

    void FeedNew(Event e);
    void Feed(const Event& e);
    bool Apply(const Event& e);
    bool ApplyTouchDown(int id, Vector2 position, bool fromMouse);
    bool ApplyTouchMove(int id, Vector2 position);
    bool ApplyTouchEnd(int id, std::optional<Vector2> position, TouchPhase phase);
    bool ApplyMouseDown(int button, Vector2 position);
    bool ApplyMouseUp(int button, Vector2 position);
    bool ApplyMouseMove(Vector2 position);
    bool ApplyKey(int key, bool down);
    // Events on the same channel keep their order when some are held back.
    static std::pair<int, int> Channel(const Event& e);
    TouchRecord* Find(int id);
    const TouchRecord* Find(int id) const;
    TouchRecord* FindMouseTouch();
    bool AnyFingerActive() const;
    static void UpdateAxis(Axis& axis, float raw, float dt);
    const Axis* FindAxis(std::string_view name) const;

    double _time = 0;
    double _frameDelta = 0;
    bool _hadFrame = false;
    bool _inFrame = false;
    std::vector<TouchRecord> _records;
    std::vector<Touch> _touches;
    std::vector<Event> _deferred;
    std::vector<Event> _replaying; // what BeginFrame hands to Feed again
    std::vector<PointerEvent> _pointerEvents;
    std::optional<int> _primaryId;
    std::array<bool, MOUSE_BUTTON_COUNT> _buttonHeld{}, _buttonDown{}, _buttonUp{};
    std::array<bool, KEY_CODE_COUNT> _keyHeld{}, _keyDown{}, _keyUp{};
    Vector2 _mousePosition;
    Axis _horizontal, _vertical;
    int _screenWidth = 0, _screenHeight = 0;
    Vector2 _lastTapPosition;
    double _lastTapTime = -1e9;
    int _lastTapCount = 0;
    mutable std::set<std::string, std::less<>> _unknownAxes;
    std::function<void(const FedEvent&)> _observer;
};

} // namespace kw
