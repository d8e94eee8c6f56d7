/*
 * Translates SDL events into touches, mouse input and keys for the input state, and reports pause,
 * focus, resize and quit to the sink. Poll settles the screen size, then drains the queue and
 * passes what the filter lets through to HandleEvent. Mouse positions are scaled and flipped by
 * FromWindow using the sizes MetricsFor finds; finger positions arrive as fractions and need only
 * the pixel size. The finger map and the pause reasons carry over between calls.
 */
#include "platform/input/SdlInputBackend.h"

#include "platform/engine/Log.h"
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/InputState.h"
#include "platform/input/KeyCode.h"

#include <SDL.h>

#include <algorithm>

namespace kw {

namespace {

// Separate bits, so that each reason can be set and cleared without touching the other; a new one
// needs its own power of two.
constexpr int PAUSE_MINIMISED = 1;
constexpr int PAUSE_BACKGROUND = 2;

// Key codes follow the keyboard layout, not the physical position: on a French layout the key
// where W sits on a US keyboard gives Z, which maps to None.
KeyCode FromSdlKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_ESCAPE:
        return KeyCode::Escape;
    case SDLK_q:
        return KeyCode::Q;
    case SDLK_w:
        return KeyCode::W;
    case SDLK_e:
        return KeyCode::E;
    case SDLK_r:
        return KeyCode::R;
    case SDLK_f:
        return KeyCode::F;
    case SDLK_a:
        return KeyCode::A;
    case SDLK_s:
        return KeyCode::S;
    case SDLK_d:
        return KeyCode::D;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_F1:
        return KeyCode::F1;
    default:
        return KeyCode::None;
    }
}

// SDL numbers the middle button 2 and the right one 3, so the right and middle buttons swap order
// here. Other buttons give -1 and are ignored.
int FromSdlButton(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

} // namespace

SdlInputBackend::SdlInputBackend(IApplicationEventSink* sink) : _sink(sink) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
            _ownsEvents = true;
        else
            Log::Error("Input", std::string("cannot start SDL events: ") + SDL_GetError());
    }
}

SdlInputBackend::~SdlInputBackend() {
    if (_ownsEvents) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInputBackend::SetScreenSize(int width, int height) {
    _fixedWidth = std::max(0, width);
    _fixedHeight = std::max(0, height);
}

// Tries the fixed size, then the event's window, then the window set by SetWindowId, and last the
// size the state already has. The first and last cases treat window units and pixels as equal.
SdlInputBackend::Metrics SdlInputBackend::MetricsFor(std::uint32_t windowId, const InputState& state) {
    Metrics m;
    if (_fixedWidth > 0 && _fixedHeight > 0) {
        m.pointW = m.pixelW = static_cast<float>(_fixedWidth);
        m.pointH = m.pixelH = static_cast<float>(_fixedHeight);
        return m;
    }
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!window && _windowId) window = SDL_GetWindowFromID(_windowId);
    if (window) {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        // A window that reports no area is passed over in favour of the state's size.
        if (w > 0 && h > 0) {
            m.pointW = static_cast<float>(w);
            m.pointH = static_cast<float>(h);
            m.pixelW = static_cast<float>(pw > 0 ? pw : w);
            m.pixelH = static_cast<float>(ph > 0 ? ph : h);
            return m;
        }
    }
    m.pointW = m.pixelW = static_cast<float>(state.ScreenWidth());
    m.pointH = m.pixelH = static_cast<float>(state.ScreenHeight());
    return m;
}

// In a window of 800 x 600 units and 1600 x 1200 pixels both scales are 2, so (100, 50) becomes
// (200, 1100).
Vector2 SdlInputBackend::FromWindow(const Metrics& m, float x, float y) const {
    // SDL counts from the top-left in window units; the game counts pixels from the bottom-left.
    float sx = m.pointW > 0 ? m.pixelW / m.pointW : 1.0f;
    float sy = m.pointH > 0 ? m.pixelH / m.pointH : 1.0f;
    return {x * sx, (m.pointH - y) * sy};
}

// Tells the sink only when the game goes from no reason to some, or back. Minimise, enter
// background, restore gives bits 1, 3, 2 and a single OnPause(true); OnPause(false) waits until
// the background bit clears too.
void SdlInputBackend::SetPauseReason(int reason, bool on) {
    bool wasPaused = _pauseReasons != 0;
    _pauseReasons = on ? (_pauseReasons | reason) : (_pauseReasons & ~reason);
    bool paused = _pauseReasons != 0;
    if (paused != wasPaused && _sink) _sink->OnPause(paused);
}

void SdlInputBackend::Poll(InputState& state, double time) {
    if (_fixedWidth > 0 && _fixedHeight > 0) {
        state.SetScreenSize(_fixedWidth, _fixedHeight);
    } else if (_windowId != 0) {
        // If the window cannot be found, MetricsFor returns the state's own size, so it is written
        // back unchanged.
        Metrics m = MetricsFor(_windowId, state);
        state.SetScreenSize(static_cast<int>(m.pixelW), static_cast<int>(m.pixelH));
    }
    SDL_Event event;
    // The filter runs only here, so direct calls to HandleEvent bypass it. An event it takes never
    // reaches the sink either, window and quit events included.
    while (SDL_PollEvent(&event))
        if (!_filter || !_filter(event)) HandleEvent(state, event);
}

void SdlInputBackend::HandleEvent(InputState& state, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        if (_sink) _sink->OnQuitRequested();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        // SDL sends a "will" and a "did" event for the same change; the second one changes no bit,
        // so the sink is not told twice.
        SetPauseReason(PAUSE_BACKGROUND, true);
        break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        SetPauseReason(PAUSE_BACKGROUND, false);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (_sink) _sink->OnQuitRequested();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            SetPauseReason(PAUSE_MINIMISED, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        // A minimised window can come back maximised, so either event ends this pause reason.
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetPauseReason(PAUSE_MINIMISED, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (_sink) _sink->OnFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (_sink) _sink->OnFocus(false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // These are in window units; the pixel size is asked from the window while SDL still
            // knows it.
            int w = event.window.data1, h = event.window.data2;
            if (_fixedWidth == 0 && SDL_GetWindowFromID(event.window.windowID)) {
                Metrics m = MetricsFor(event.window.windowID, state);
                w = static_cast<int>(m.pixelW);
                h = static_cast<int>(m.pixelH);
            }
            // With a fixed width the state keeps its size, but the sink still hears of the resize.
            if (_fixedWidth == 0) state.SetScreenSize(w, h);
            if (_sink) _sink->OnResize(w, h);
            break;
        }
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touchscreens also report as a mouse; the finger events already carry them.
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        int button = FromSdlButton(event.button.button);
        if (button < 0) break;
        Vector2 p = FromWindow(MetricsFor(event.button.windowID, state), static_cast<float>(event.button.x),
                               static_cast<float>(event.button.y));
        if (event.type == SDL_MOUSEBUTTONDOWN)
            state.MouseButtonDown(button, p);
        else
            state.MouseButtonUp(button, p);
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        state.MouseMove(FromWindow(MetricsFor(event.motion.windowID, state),
                                   static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& f = event.tfinger;
        if (f.touchId == SDL_MOUSE_TOUCHID) break; // a mouse dressed as a finger
        Metrics m = MetricsFor(f.windowID, state);
        // Finger coordinates run from 0 to 1 with y downwards. At 1000 x 500 pixels, (0.25, 0.2)
        // becomes (250, 400).
        Vector2 p{f.x * m.pixelW, (1.0f - f.y) * m.pixelH};
        // The touch device is part of the key, so equal finger ids on two devices stay apart.
        auto key = std::pair<std::int64_t, std::int64_t>{f.touchId, f.fingerId};
        // A motion or lift whose press never got here, perhaps because the filter took it, finds
        // no entry and is dropped.
        auto it = _fingers.find(key);
        if (event.type == SDL_FINGERDOWN) {
            // A repeated press of a finger still in the map keeps the id it has.
            if (it == _fingers.end()) {
                int id = state.FreeTouchId();
                it = _fingers.emplace(key, id).first;
            }
            state.TouchDown(it->second, p);
        } else if (it != _fingers.end()) {
            if (event.type == SDL_FINGERMOTION) {
                state.TouchMove(it->second, p);
            } else {
                state.TouchUp(it->second, p);
                // Erased only after TouchUp has read the id; the next press of this finger asks
                // for a free id again.
                _fingers.erase(it);
            }
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // SDL repeats key-downs while a key is held; only the first counts as a press.
        if (event.key.repeat) break;
        KeyCode key = FromSdlKey(event.key.keysym.sym);
        if (key == KeyCode::None) break;
        if (event.type == SDL_KEYDOWN)
            state.KeyDown(key);
        else
            state.KeyUp(key);
        break;
    }
    default:
        break;
    }
}

} // namespace kw
