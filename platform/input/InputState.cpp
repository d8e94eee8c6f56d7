/*
 * Turns fed events into one stable picture of input per frame. Feeding calls go through FeedNew to
 * Feed, which either lets an Apply method change the records and flags or queues the event in
 * _deferred; BeginFrame replays that queue before new events arrive. EndFrame then settles phases,
 * deltas and axes and publishes the touch list. Feeding therefore belongs between BeginFrame and
 * EndFrame, and touches and axes are read after EndFrame.
 */
#include "platform/input/InputState.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace kw {

namespace {

// First half of a channel key; it keeps finger 1, button 1 and key 1 from being taken for the same
// thing.
constexpr int CHANNEL_TOUCH = 0;
constexpr int CHANNEL_MOUSE = 1; // button 0 and motion, which drive the mouse's touch
constexpr int CHANNEL_BUTTON = 2;
constexpr int CHANNEL_KEY = 3;

// Finished touches stay in _records until the next BeginFrame, so finding a record does not mean
// the finger is down.
bool IsEnded(TouchPhase phase) {
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

} // namespace

void InputState::BeginFrame(double time) {
    // The first frame has no predecessor and time may step back; both give a delta of 0, so the
    // axes never move by a negative step.
    _frameDelta = _hadFrame ? std::max(0.0, time - _time) : 0.0;
    _time = time;
    _hadFrame = true;
    _inFrame = true;

    // This must come before the phases are reset, or a finished touch would turn Stationary and
    // live on.
    std::erase_if(_records, [](const TouchRecord& r) { return IsEnded(r.touch.phase); });
    for (auto& r : _records) {
        r.touch.phase = TouchPhase::Stationary;
        r.touch.deltaPosition = {};
        r.frameStart = r.touch.position;
    }
    // Only the one-frame edges are cleared; the held flags last until a release is applied.
    _buttonDown.fill(false);
    _buttonUp.fill(false);
    _keyDown.fill(false);
    _keyUp.fill(false);
    _pointerEvents.clear();

    // Replay what was held back, in order; a channel that is held back again keeps the rest of its
    // events behind it.
    // The two buffers trade places each frame and keep their storage, so a held-back release costs nothing.
    std::vector<Event>& pending = _replaying;
    // Feed may push into _deferred during the replay, so the queue is swapped out first and the
    // loop walks a vector that does not grow.
    pending.clear();
    pending.swap(_deferred);
    for (auto& e : pending) {
        // Only events fed between frames are still unannounced. The mark is set before Feed copies
        // the event, so one that is held back again is not reported twice.
        if (!e.announced && _observer) _observer({e.kind, e.code, e.position, _time});
        e.announced = true;
        Feed(e);
    }
    pending.clear();
}

void InputState::EndFrame() {
    for (auto& r : _records) {
        Touch& t = r.touch;
        if (t.phase == TouchPhase::Began) {
            t.deltaPosition = {};
            t.deltaTime = 0;
            r.lastChange = _time;
            continue;
        }
        // Measured from the frame's start, so several moves merge: x going 10, 14, 12 gives a
        // delta of 2, and a move that ends where it began counts as Stationary.
        t.deltaPosition = t.position - r.frameStart;
        if (!IsEnded(t.phase))
            t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        // Time since the touch last changed, so it must be read before lastChange is updated:
        // began at 1.0, still at 1.1, moved at 1.2 gives 0.1 and then 0.2.
        t.deltaTime = static_cast<float>(_time - r.lastChange);
        if (t.phase != TouchPhase::Stationary) r.lastChange = _time;
    }
    // The game reads this copy, so events applied during a frame do not show in it until here.
    // Spans and references taken from the old list end with it.
    _touches.clear();
    for (const auto& r : _records)
        _touches.push_back(r.touch);

    auto held = [this](KeyCode k) { return _keyHeld[static_cast<int>(k)]; };
    // Opposite keys cancel to 0, and holding both the arrow and the letter still counts once.
    float horizontal = (held(KeyCode::RightArrow) || held(KeyCode::D) ? 1.0f : 0.0f) -
                       (held(KeyCode::LeftArrow) || held(KeyCode::A) ? 1.0f : 0.0f);
    float vertical = (held(KeyCode::UpArrow) || held(KeyCode::W) ? 1.0f : 0.0f) -
                     (held(KeyCode::DownArrow) || held(KeyCode::S) ? 1.0f : 0.0f);
    UpdateAxis(_horizontal, horizontal, static_cast<float>(_frameDelta));
    UpdateAxis(_vertical, vertical, static_cast<float>(_frameDelta));
    _inFrame = false;
}

// Moves value towards raw by at most rate * dt without overshooting: with raw 1 and dt 0.1 the
// step is 0.3, so 0.5 becomes 0.8 and then 1.
void InputState::UpdateAxis(Axis& axis, float raw, float dt) {
    axis.raw = raw;
    // Snap: reversing direction starts from rest instead of gliding through zero.
    if (raw != 0 && axis.value * raw < 0) axis.value = 0;
    float rate = raw != 0 ? AXIS_SENSITIVITY : AXIS_GRAVITY;
    float step = rate * dt;
    if (axis.value < raw)
        axis.value = std::min(raw, axis.value + step);
    else if (axis.value > raw)
        axis.value = std::max(raw, axis.value - step);
}

void InputState::TouchDown(int fingerId, Vector2 position) {
    FeedNew({EventKind::TouchDown, fingerId, position});
}
void InputState::TouchMove(int fingerId, Vector2 position) {
    FeedNew({EventKind::TouchMove, fingerId, position});
}
void InputState::TouchUp(int fingerId, Vector2 position) {
    FeedNew({EventKind::TouchUp, fingerId, position});
}
// With no position given, ApplyTouchEnd leaves the touch where it last was.
void InputState::TouchUp(int fingerId) {
    FeedNew({EventKind::TouchUp, fingerId, std::nullopt});
}
void InputState::TouchCancel(int fingerId) {
    FeedNew({EventKind::TouchCancel, fingerId, std::nullopt});
}
void InputState::MouseButtonDown(int button, Vector2 position) {
    FeedNew({EventKind::MouseDown, button, position});
}
void InputState::MouseButtonUp(int button, Vector2 position) {
    FeedNew({EventKind::MouseUp, button, position});
}
void InputState::MouseMove(Vector2 position) {
    FeedNew({EventKind::MouseMove, 0, position});
}
void InputState::KeyDown(KeyCode key) {
    FeedNew({EventKind::KeyDown, static_cast<int>(key), std::nullopt});
}
void InputState::KeyUp(KeyCode key) {
    FeedNew({EventKind::KeyUp, static_cast<int>(key), std::nullopt});
}

void InputState::SetScreenSize(int width, int height) {
    _screenWidth = std::max(0, width);
    _screenHeight = std::max(0, height);
}

// Events with equal keys must be applied in feeding order; different keys may overtake each other.
// Button 0 shares its key with motion so that a press, drag and release stay in sequence.
std::pair<int, int> InputState::Channel(const Event& e) {
    switch (e.kind) {
    case EventKind::TouchDown:
    case EventKind::TouchMove:
    case EventKind::TouchUp:
    case EventKind::TouchCancel:
        return {CHANNEL_TOUCH, e.code};
    case EventKind::MouseDown:
    case EventKind::MouseUp:
        return e.code == 0 ? std::pair{CHANNEL_MOUSE, 0} : std::pair{CHANNEL_BUTTON, e.code};
    case EventKind::MouseMove:
        return {CHANNEL_MOUSE, 0};
    case EventKind::KeyDown:
    case EventKind::KeyUp:
        break;
    }
    return {CHANNEL_KEY, e.code};
}

// Entry point for new events, while replayed ones go straight to Feed. Between frames the observer
// is not called yet, since the frame time the event will land on is unknown.
void InputState::FeedNew(Event e) {
    if (!_inFrame) {
        e.announced = false;
        _deferred.push_back(e);
        return;
    }
    if (_observer) _observer({e.kind, e.code, e.position, _time});
    Feed(e);
}

void InputState::Feed(const Event& e) {
    // Between frames nothing may change what the game is reading; it all lands on the next frame.
    if (!_inFrame) {
        _deferred.push_back(e);
        return;
    }
    auto channel = Channel(e);
    // An event also waits when an earlier one on its channel does. Down, up, down for one finger
    // in a single frame spreads over three: the first down now, the up on the next frame, the
    // second down on the one after.
    bool behind = std::any_of(_deferred.begin(), _deferred.end(),
                              [&](const Event& d) { return Channel(d) == channel; });
    if (behind || !Apply(e)) _deferred.push_back(e);
}

// False means the event cannot land on this frame and must be kept; true means it was applied or
// needs no action. The kinds whose position is dereferenced here are the ones that are fed with
// one.
bool InputState::Apply(const Event& e) {
    switch (e.kind) {
    case EventKind::TouchDown:
        return ApplyTouchDown(e.code, *e.position, false);
    case EventKind::TouchMove:
        return ApplyTouchMove(e.code, *e.position);
    case EventKind::TouchUp:
        return ApplyTouchEnd(e.code, e.position, TouchPhase::Ended);
    case EventKind::TouchCancel:
        return ApplyTouchEnd(e.code, e.position, TouchPhase::Canceled);
    case EventKind::MouseDown:
        return ApplyMouseDown(e.code, *e.position);
    case EventKind::MouseUp:
        return ApplyMouseUp(e.code, *e.position);
    case EventKind::MouseMove:
        return ApplyMouseMove(*e.position);
    case EventKind::KeyDown:
        return ApplyKey(e.code, true);
    case EventKind::KeyUp:
        return ApplyKey(e.code, false);
    }
    return true;
}

bool InputState::ApplyTouchDown(int id, Vector2 position, bool fromMouse) {
    if (TouchRecord* r = Find(id)) {
        // The same finger again on the frame it lifted: it comes back as a new touch next frame.
        if (IsEnded(r->touch.phase)) return false;
        // Down on a touch already down means its release was lost; carry on as a move.
        return ApplyTouchMove(id, position);
    }
    TouchRecord r;
    r.touch.fingerId = id;
    r.touch.position = position;
    r.touch.phase = TouchPhase::Began;
    // A press continues a tap series when it comes within MULTI_TAP_TIME of the last release and
    // close to it: after a release at 2.0, a press at 2.4 adds one to the count, while one at 2.6
    // starts again at 1.
    bool nearLastTap = (position - _lastTapPosition).Magnitude() <= MULTI_TAP_DISTANCE;
    r.touch.tapCount = _time - _lastTapTime <= MULTI_TAP_TIME && nearLastTap ? _lastTapCount + 1 : 1;
    r.frameStart = position;
    r.lastChange = _time;
    r.fromMouse = fromMouse;
    _records.push_back(r);
    _pointerEvents.push_back({PointerEventType::Down, id, position});
    // The first finger down also drives button 0 and the pointer. Later fingers leave both alone,
    // and one already down does not take over when the primary lifts.
    if (!_primaryId && !_buttonHeld[0]) {
        _primaryId = id;
        _buttonHeld[0] = true;
        _buttonDown[0] = true;
        _mousePosition = position;
    }
    return true;
}

bool InputState::ApplyTouchMove(int id, Vector2 position) {
    TouchRecord* r = Find(id);
    if (!r || IsEnded(r->touch.phase)) return true; // stale: nothing to move
    // Keep the Began frame at the press position; the move shows as Moved next frame.
    if (r->touch.phase == TouchPhase::Began) return false;
    r->touch.position = position;
    if (_primaryId == id) _mousePosition = position;
    return true;
}

bool InputState::ApplyTouchEnd(int id, std::optional<Vector2> position, TouchPhase phase) {
    TouchRecord* r = Find(id);
    if (!r || IsEnded(r->touch.phase)) return true;
    // The press has to be seen for a frame first, so the release goes back to the queue.
    if (r->touch.phase == TouchPhase::Began) return false;
    if (position) r->touch.position = *position;
    r->touch.phase = phase;
    PointerEventType type = phase == TouchPhase::Ended ? PointerEventType::Up : PointerEventType::Canceled;
    _pointerEvents.push_back({type, id, r->touch.position});
    // A canceled touch leaves the tap series as it was, but below it still releases button 0 if it
    // was the primary.
    if (phase == TouchPhase::Ended) {
        _lastTapPosition = r->touch.position;
        _lastTapTime = _time;
        _lastTapCount = r->touch.tapCount;
    }
    if (_primaryId == id) {
        _primaryId.reset();
        _buttonHeld[0] = false;
        _buttonUp[0] = true;
        _mousePosition = r->touch.position;
    }
    return true;
}

bool InputState::ApplyMouseDown(int button, Vector2 position) {
    if (button < 0 || button >= MOUSE_BUTTON_COUNT) return true;
    if (button != 0) {
        _mousePosition = position;
        if (_buttonHeld[button]) return true;
        _buttonHeld[button] = true;
        _buttonDown[button] = true;
        return true;
    }
    // Real touches own the touch list and button 0; the mouse only moves the pointer then.
    if (AnyFingerActive()) {
        _mousePosition = position;
        return true;
    }
    // The mouse keeps its fingerId: if its touch is still down this acts as a move, and if it
    // ended on this frame the press waits for the next.
    if (TouchRecord* r = FindMouseTouch()) return ApplyTouchDown(r->touch.fingerId, position, true);
    _mousePosition = position;
    return ApplyTouchDown(FreeTouchId(), position, true);
}

bool InputState::ApplyMouseUp(int button, Vector2 position) {
    if (button < 0 || button >= MOUSE_BUTTON_COUNT) return true;
    if (button != 0) {
        if (!_buttonHeld[button]) return true;
        // Buttons other than 0 have no touch record, so the rule that a press is seen before its
        // release is kept here by the down flag.
        if (_buttonDown[button]) return false;
        _mousePosition = position;
        _buttonHeld[button] = false;
        _buttonUp[button] = true;
        return true;
    }
    TouchRecord* r = FindMouseTouch();
    // A press ignored because fingers were down made no mouse touch, so its release has nothing to
    // end.
    if (!r || IsEnded(r->touch.phase)) return true;
    return ApplyTouchEnd(r->touch.fingerId, position, TouchPhase::Ended);
}

bool InputState::ApplyMouseMove(Vector2 position) {
    TouchRecord* r = FindMouseTouch();
    if (r && !IsEnded(r->touch.phase)) {
        // When the move is held back, the pointer must stay at the press position too, so this
        // returns before _mousePosition is written.
        if (!ApplyTouchMove(r->touch.fingerId, position)) return false;
    }
    _mousePosition = position;
    return true;
}

bool InputState::ApplyKey(int key, bool down) {
    if (key <= 0 || key >= KEY_CODE_COUNT) return true;
    if (down) {
        // A repeated down for a held key raises no second edge, so GetKeyDown is true only on the
        // frame of the real press.
        if (!_keyHeld[key]) {
            _keyHeld[key] = true;
            _keyDown[key] = true;
        }
        return true;
    }
    if (!_keyHeld[key]) return true;
    if (_keyDown[key]) return false;
    _keyHeld[key] = false;
    _keyUp[key] = true;
    return true;
}

// Ids named by waiting events count as used, or a new touch would queue behind a stranger's
// release. With 0 down and 1 waiting the result is 2. The search ends because both lists are
// finite.
int InputState::FreeTouchId() const {
    for (int id = 0;; ++id) {
        bool used =
            Find(id) != nullptr || std::any_of(_deferred.begin(), _deferred.end(), [&](const Event& e) {
                return Channel(e) == std::pair{CHANNEL_TOUCH, id};
            });
        if (!used) return id;
    }
}

bool InputState::IsTouchActive(int fingerId) const {
    const TouchRecord* r = Find(fingerId);
    return r && !IsEnded(r->touch.phase);
}

// The pointer goes into _records, so adding or erasing a record makes it invalid.
InputState::TouchRecord* InputState::Find(int id) {
    auto it = std::find_if(_records.begin(), _records.end(),
                           [&](const TouchRecord& r) { return r.touch.fingerId == id; });
    return it == _records.end() ? nullptr : &*it;
}

const InputState::TouchRecord* InputState::Find(int id) const {
    return const_cast<InputState*>(this)->Find(id);
}

// May return a touch that ended on this frame, so callers check its phase.
InputState::TouchRecord* InputState::FindMouseTouch() {
    auto it =
        std::find_if(_records.begin(), _records.end(), [](const TouchRecord& r) { return r.fromMouse; });
    return it == _records.end() ? nullptr : &*it;
}

// Ignores the mouse's own touch and fingers that lifted on this frame, so neither blocks a mouse
// press.
bool InputState::AnyFingerActive() const {
    return std::any_of(_records.begin(), _records.end(),
                       [](const TouchRecord& r) { return !r.fromMouse && !IsEnded(r.touch.phase); });
}

const Touch& InputState::GetTouch(int index) const {
    static const Touch NONE{};
    if (index < 0 || index >= TouchCount()) {
        Log::Error("Input", "GetTouch index " + std::to_string(index) + " out of range (TouchCount is " +
                                std::to_string(TouchCount()) + ")");
        return NONE;
    }
    return _touches[index];
}

bool InputState::GetMouseButton(int button) const {
    return button >= 0 && button < MOUSE_BUTTON_COUNT && _buttonHeld[button];
}
bool InputState::GetMouseButtonDown(int button) const {
    return button >= 0 && button < MOUSE_BUTTON_COUNT && _buttonDown[button];
}
bool InputState::GetMouseButtonUp(int button) const {
    return button >= 0 && button < MOUSE_BUTTON_COUNT && _buttonUp[button];
}

bool InputState::GetKey(KeyCode key) const {
    int i = static_cast<int>(key);
    return i > 0 && i < KEY_CODE_COUNT && _keyHeld[i];
}
bool InputState::GetKeyDown(KeyCode key) const {
    int i = static_cast<int>(key);
    return i > 0 && i < KEY_CODE_COUNT && _keyDown[i];
}
bool InputState::GetKeyUp(KeyCode key) const {
    int i = static_cast<int>(key);
    return i > 0 && i < KEY_CODE_COUNT && _keyUp[i];
}

const InputState::Axis* InputState::FindAxis(std::string_view name) const {
    if (name == "Horizontal") return &_horizontal;
    if (name == "Vertical") return &_vertical;
    // insert reports true only for a name not seen before, which limits the log to one error per
    // name; the set is mutable so that const queries can record it.
    if (_unknownAxes.insert(std::string(name)).second)
        Log::Error("Input", "unknown axis \"" + std::string(name) + "\"", "known: Horizontal, Vertical");
    return nullptr;
}

float InputState::GetAxis(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a ? a->value : 0.0f;
}

float InputState::GetAxisRaw(std::string_view name) const {
    const Axis* a = FindAxis(name);
    return a ? a->raw : 0.0f;
}

} // namespace kw
