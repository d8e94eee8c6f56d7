/*
 * Pushes hand-made SDL events into SDL's own queue and checks what the backend turns them into.
 * Most tests queue events first and then run Frame, which polls once between BeginFrame and
 * EndFrame. Pointer and key results are read from the InputState, and window and application
 * events from the sink. Positions change on the way: SDL counts y down from the top, while the
 * state counts it up from the bottom, so the screen height enters into every expected y. The last
 * test uses a real hidden window to check where that height comes from.
 */
#include "platform/input/SdlInputBackend.h"
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/InputState.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kw;

namespace {

// Also records sizes, as text such as "resize 1024x768", so that one list can be compared in
// order.
struct RecordingSink : IApplicationEventSink {
    std::vector<std::string> calls;
    void OnQuitRequested() override { calls.push_back("quit"); }
    void OnPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void OnFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
    void OnResize(int w, int h) override {
        calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
};

// Synthetic SDL events through the real queue; no window, so the backend uses the size it is given.
class SdlInputBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Clears whatever SDL queued while starting up, so the first poll sees just the events a
        // test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        backend.SetScreenSize(800, 600);
    }
    void TearDown() override { SDL_Quit(); }

    // Everything pushed since the last call is handled in this one frame. The clock moves on after
    // the poll, so the first frame runs at time 0.
    void Frame() {
        state.BeginFrame(_time);
        backend.Poll(state, _time);
        state.EndFrame();
        _time += 1.0 / 60.0;
    }
    // SDL_PushEvent copies the event into the queue, so a local one is enough. It returns 1 when
    // queued, 0 when filtered out and a negative value on error, hence the comparison with 1. A
    // failure here leaves this helper and not the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // SDL_Event is a union, so motion and button events must be filled through their own members.
    // The device id in which matters: SDL_TOUCH_MOUSEID marks mouse events that SDL made from a
    // touch.
    static void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        Push(e);
    }
    // SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels. The
    // window id stays 0, so the size set in SetUp applies.
    static void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    static void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        Push(e);
    }
    static void Window(Uint8 what, int d1 = 0, int d2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = d1;
        e.window.data2 = d2;
        Push(e);
    }

    RecordingSink sink;
    // Declared after the sink it points to, so the sink is built first and destroyed last.
    SdlInputBackend backend{&sink};
    InputState state;
    double _time = 0;
};

} // namespace

TEST_F(SdlInputBackendTest, MouseDragDownBecomesTouchZeroInBottomLeftPixels) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 50); // near the top in SDL's coordinates
    Frame();
    ASSERT_EQ(state.TouchCount(), 1);
    Touch start = state.GetTouch(0);
    EXPECT_EQ(start.fingerId, 0);
    EXPECT_EQ(start.phase, TouchPhase::Began);
    // The height is 600, so SDL's y of 50 becomes 600 - 50 = 550.
    EXPECT_EQ(start.position, Vector2(100, 550));
    EXPECT_TRUE(state.GetMouseButtonDown(0));

    Mouse(SDL_MOUSEMOTION, 100, 250);
    Frame();
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Moved);

    Mouse(SDL_MOUSEBUTTONUP, 100, 450);
    Frame();
    Touch end = state.GetTouch(0);
    EXPECT_EQ(end.phase, TouchPhase::Ended);
    // The release at SDL y 450 becomes 150, and 550 - 150 = 400: dragging down the screen makes y
    // smaller.
    EXPECT_EQ(start.position - end.position, Vector2(0, 400));
    EXPECT_TRUE(state.GetMouseButtonUp(0));
    EXPECT_EQ(state.MousePosition(), Vector2(100, 150));
}

TEST_F(SdlInputBackendTest, MouseEventsSynthesisedFromTouchAreIgnored) {
    // If this event were used, a finger would count twice, once as itself and once as the mouse.
    // The real right click after it must still arrive, as button 1, but makes no touch.
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_EQ(state.TouchCount(), 0);
    EXPECT_TRUE(state.GetMouseButtonDown(1));
}

TEST_F(SdlInputBackendTest, FingersGetSmallStableIdsAndScaleToTheScreen) {
    // SDL's finger ids can be large and arbitrary, so they are replaced by small ones in order of
    // arrival: 9001 becomes 0 and 42 becomes 1. On 800x600 the first lands at x = 0.25 * 800 = 200
    // and y = 600 - 150 = 450.
    Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f);
    Frame();
    ASSERT_EQ(state.TouchCount(), 2);
    EXPECT_EQ(state.GetTouch(0).fingerId, 0);
    EXPECT_EQ(state.GetTouch(0).position, Vector2(200, 450));
    EXPECT_EQ(state.GetTouch(1).fingerId, 1);
    EXPECT_EQ(state.GetTouch(1).position, Vector2(400, 0));

    Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f);
    Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(state.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(state.GetTouch(1).phase, TouchPhase::Moved);
    // The finger rises from y = 0 to 600 - 300 = 300, so the upward delta is positive.
    EXPECT_EQ(state.GetTouch(1).deltaPosition, Vector2(0, 300));

    // A new finger takes the lowest id that is free again; the held one keeps its id.
    Frame();
    // The empty frame before this lets the ended touch leave the list, which frees id 0.
    Finger(SDL_FINGERDOWN, 5, 0.0f, 0.0f);
    Frame();
    ASSERT_EQ(state.TouchCount(), 2);
    // Position in the list is not the finger id: the held finger, id 1, comes first and the new
    // one, id 0, second.
    EXPECT_EQ(state.GetTouch(0).fingerId, 1);
    EXPECT_EQ(state.GetTouch(1).fingerId, 0);
    EXPECT_EQ(state.GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(SdlInputBackendTest, KeysMapAndRepeatsAreNotNewPresses) {
    Key(SDL_KEYDOWN, SDLK_SPACE);
    Key(SDL_KEYDOWN, SDLK_LEFT);
    Key(SDL_KEYDOWN, SDLK_F12); // not a key the game reads
    Frame();
    EXPECT_TRUE(state.GetKeyDown(KeyCode::Space));
    EXPECT_EQ(state.GetAxisRaw("Horizontal"), -1.0f);
    // A held key makes the system send further key-down events. They must keep the key down
    // without reporting a new press.
    Key(SDL_KEYDOWN, SDLK_SPACE, /*repeat=*/true);
    Frame();
    EXPECT_FALSE(state.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(state.GetKey(KeyCode::Space));
    Key(SDL_KEYUP, SDLK_SPACE);
    Frame();
    EXPECT_TRUE(state.GetKeyUp(KeyCode::Space));
}

TEST_F(SdlInputBackendTest, WindowAndAppEventsGoToTheSinkNotToInput) {
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    Push(bg); // already paused: no second pause
    Window(SDL_WINDOWEVENT_RESTORED);
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    Push(bg);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    // Minimising pauses and restoring resumes; the background and foreground events that follow
    // each repeat a state already reported and add nothing. Quit is not merged this way: closing
    // the window and SDL_QUIT each give one.
    std::vector<std::string> expected = {"blur", "pause", "resume", "focus", "quit", "quit"};
    EXPECT_EQ(sink.calls, expected);
    EXPECT_EQ(state.TouchCount(), 0);
    EXPECT_TRUE(state.PointerEvents().empty());
}

TEST_F(SdlInputBackendTest, ResizeWithoutAWindowReportsTheEventSize) {
    backend.SetScreenSize(0, 0); // follow the window, which here is only the event
    Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768);
    Frame();
    EXPECT_EQ(sink.calls, std::vector<std::string>{"resize 1024x768"});
    EXPECT_EQ(state.ScreenSize(), Vector2(1024, 768));
    Mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    Frame();
    EXPECT_EQ(state.GetTouch(0).position, Vector2(0, 768)) << "the flip uses the new height";
}

TEST(SdlInputBackendWindowTest, SizeComesFromTheEventsWindow) {
    // Needs the video subsystem for a real window, so it skips on machines without a usable
    // display driver.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 400, 300, SDL_WINDOW_HIDDEN);
    // GTEST_SKIP returns from the test, so SDL has to be shut down first.
    if (!window) {
        SDL_Quit();
        GTEST_SKIP() << "no window: " << SDL_GetError();
    }
    // Creating the window can queue events of its own, which would mix with the one pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    {
        // The inner scope destroys the backend before the window and SDL go away.
        SdlInputBackend backend;
        InputState state;
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.touchId = 1;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.0f;
        // No screen size or window id has been set on the backend, so the size can be found only
        // through the event's window: x = 0.5 * 400 = 200, and the top edge becomes y = 300.
        e.tfinger.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        state.BeginFrame(0);
        backend.Poll(state, 0);
        state.EndFrame();
        ASSERT_EQ(state.TouchCount(), 1);
        EXPECT_EQ(state.GetTouch(0).position, Vector2(200, 300));

        // With the window id set, a poll must bring the size into the state although the test
        // pushes no event for it.
        backend.SetWindowId(SDL_GetWindowID(window));
        state.BeginFrame(1);
        backend.Poll(state, 1);
        state.EndFrame();
        EXPECT_EQ(state.ScreenSize(), Vector2(400, 300));
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}
