#pragma once
// The static input queries the game code reads, answered by the InputState installed as current.
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/input/InputState.h"

#include <span>
#include <string_view>

namespace kw {

class Input {
  public:
    // The frame loop installs its state; nullptr (the default) answers as if nothing were pressed.
    static void SetCurrent(InputState* state);
    static InputState& Current();

    static int TouchCount() { return Current().TouchCount(); }
    static const Touch& GetTouch(int index) { return Current().GetTouch(index); }
    static std::span<const Touch> Touches() { return Current().Touches(); }
    static bool GetMouseButton(int button) { return Current().GetMouseButton(button); }
    static bool GetMouseButtonDown(int button) { return Current().GetMouseButtonDown(button); }
    static bool GetMouseButtonUp(int button) { return Current().GetMouseButtonUp(button); }
    // Pixels, origin bottom-left; z is always 0.
    static Vector3 MousePosition() {
        Vector2 p = Current().MousePosition();
        return {p.x, p.y, 0};
    }
    static Vector2 MousePosition2D() { return Current().MousePosition(); }
    static bool GetKey(KeyCode key) { return Current().GetKey(key); }
    static bool GetKeyDown(KeyCode key) { return Current().GetKeyDown(key); }
    static bool GetKeyUp(KeyCode key) { return Current().GetKeyUp(key); }
    static float GetAxis(std::string_view name) { return Current().GetAxis(name); }
    static float GetAxisRaw(std::string_view name) { return Current().GetAxisRaw(name); }
    static std::span<const PointerEvent> PointerEvents() { return Current().PointerEvents(); }
    static Vector2 ScreenSize() { return Current().ScreenSize(); }
    static int ScreenWidth() { return Current().ScreenWidth(); }
    static int ScreenHeight() { return Current().ScreenHeight(); }
};

} // namespace kw
