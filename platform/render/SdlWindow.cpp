#include "platform/render/SdlWindow.h"

#include "platform/engine/Log.h"
#include "platform/render/GlContext.h"

#include <SDL.h>

#include <cstdlib>

namespace kw {

namespace {

const char* const NO_DISPLAY = "no display: run with --headless, or under xvfb-run";

} // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const Config& config, std::string& error) {
    if (config.width <= 0 || config.height <= 0) {
        error = "window size " + std::to_string(config.width) + " x " + std::to_string(config.height) +
                " is not positive";
        return nullptr;
    }
    // A display server that is there but slow to accept (a loaded machine, a virtual display just started)
    // can refuse one connection; try a few times before saying there is no display.
    const bool displayNamed = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    int videoInit = SDL_InitSubSystem(SDL_INIT_VIDEO);
    for (int attempt = 1; videoInit != 0 && displayNamed && attempt < 4; ++attempt) {
        SDL_Delay(150 * attempt);
        videoInit = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (videoInit != 0) {
        error = std::string(NO_DISPLAY) + " (SDL video: " + SDL_GetError() + ")";
        return nullptr;
    }
    auto w = std::make_unique<SdlWindow>(CreateTag{}); // owns the subsystem from here on
    Uint32 flags = SDL_WINDOW_OPENGL | (config.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                   (config.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0) |
                   (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    // Multisampling is a nicety: without it the window still opens.
    for (int samples : {config.msaaSamples, 0}) {
        GlContext::Request(samples);
        w->_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      config.width, config.height, flags);
        if (w->_window) {
            w->_context = SDL_GL_CreateContext(w->_window);
            if (w->_context) {
                w->_msaaSamples = samples;
                break;
            }
            SDL_DestroyWindow(w->_window);
            w->_window = nullptr;
        }
        if (samples == 0) break;
    }
    if (!w->_context) {
        error = std::string(NO_DISPLAY) + " (" + GlContext::Name() + " window on video driver '" +
                (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") +
                "': " + SDL_GetError() + ")";
        return nullptr; // the destructor quits the video subsystem
    }
    // Some drivers refuse a swap interval; tearing is better than failing.
    w->_vsync = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    Log::Message("render", "window " + std::to_string(config.width) + " x " + std::to_string(config.height) +
                               ", " + GlContext::Name() + ", " + std::to_string(w->_msaaSamples) + "x MSAA" +
                               (w->_vsync ? ", vsync" : ""));
    return w;
}

SdlWindow::~SdlWindow() {
    // The context goes before the window it was created for, and the subsystem last; this quit
    // balances the one successful init in Create.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

SdlWindow::Extent SdlWindow::Size() const {
    Extent e;
    SDL_GetWindowSize(_window, &e.width, &e.height);
    return e;
}

SdlWindow::Extent SdlWindow::DrawableSize() const {
    Extent e;
    SDL_GL_GetDrawableSize(_window, &e.width, &e.height);
    return e;
}

void SdlWindow::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(_window, title.c_str());
}

} // namespace kw
