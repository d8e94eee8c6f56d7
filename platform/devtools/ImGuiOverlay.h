#pragma once
// A Dear ImGui context drawn over an SDL window's OpenGL 3 frame, with the library's own SDL2 and OpenGL 3
// backends. It sees the window's events first and takes those it wants while it is shown, so a click on a
// panel never reaches the game.
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace kw {

class ImGuiOverlay {
  public:
    // Needs the window's GL context to be current. Nothing, with error set, when the backends fail.
    static std::unique_ptr<ImGuiOverlay> Create(SDL_Window* window, std::string& error);
    ~ImGuiOverlay();
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    // True when the event is the overlay's alone: it is shown and a panel holds the mouse or keyboard.
    bool ProcessEvent(const SDL_Event& event, bool shown);
    // One frame of panels goes between these two; EndFrame draws them over what the window holds.
    void BeginFrame();
    void EndFrame();

  private:
    ImGuiOverlay() = default;
    bool _initialised = false;
};

} // namespace kw
