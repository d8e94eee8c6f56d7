/*
 * Owns the ImGui context and its two backends, from Create to the destructor. In a frame,
 * ProcessEvent feeds input in, BeginFrame opens the panels and EndFrame draws them, all with the
 * window's OpenGL context current.
 */
#include "platform/devtools/ImGuiOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace kw {

std::unique_ptr<ImGuiOverlay> ImGuiOverlay::Create(SDL_Window* window, std::string& error) {
    if (!window || !SDL_GL_GetCurrentContext()) {
        error = "the inspector needs a window with a current OpenGL context";
        return nullptr;
    }
    // _initialised stays false until both backends run, so on the early returns below the
    // destructor does nothing and each branch undoes what was started before it.
    std::unique_ptr<ImGuiOverlay> o(new ImGuiOverlay());
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // panel positions are not worth a file in the player's folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.94f;
    if (!ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext())) {
        error = "the inspector's SDL backend did not start";
        ImGui::DestroyContext();
        return nullptr;
    }
    // The renderer asks for OpenGL 3.3 core; the matching shader dialect.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the inspector's OpenGL 3 backend did not start";
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        return nullptr;
    }
    o->_initialised = true;
    return o;
}

ImGuiOverlay::~ImGuiOverlay() {
    if (!_initialised) return;
    // Reverse order of Create: the backends keep their state in the ImGui context, so it goes
    // last. The renderer deletes its GL objects here, which needs the GL context alive.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiOverlay::ProcessEvent(const SDL_Event& event, bool shown) {
    if (!shown) return false;
    ImGui_ImplSDL2_ProcessEvent(&event);
    // The want flags were worked out by the last NewFrame, not by the event just passed in.
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // F1 always reaches the game side, where it closes the inspector again.
        return io.WantCaptureKeyboard && event.key.keysym.sym != SDLK_F1;
    case SDL_TEXTINPUT:
        return io.WantTextInput;
    default:
        return false;
    }
}

void ImGuiOverlay::BeginFrame() {
    // The backends come first because they give ImGui the window size, time and input that
    // NewFrame reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void ImGuiOverlay::EndFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace kw
