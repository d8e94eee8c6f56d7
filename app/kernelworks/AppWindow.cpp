#include "app/kernelworks/AppWindow.h"

#include "platform/input/InputSystem.h"
#include "platform/input/SdlInputBackend.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>

namespace kw {

namespace {
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A display to play on: an X or Wayland one, or a video driver chosen on purpose.
bool DisplayNamed() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
}
} // namespace

struct AppWindow::Impl {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    SdlInputBackend* input = nullptr; // owned by the input system
};

AppWindow::AppWindow(OpenTag) : _impl(std::make_unique<Impl>()) {}
AppWindow::~AppWindow() = default;

std::unique_ptr<AppWindow> AppWindow::Open(const std::string& title, int width, int height, bool hidden,
                                           bool allowOffscreen, IApplicationEventSink* sink,
                                           InputSystem& input, std::string& error, const RenderPath& path) {
    if (!hidden && !allowOffscreen && !DisplayNamed()) {
        // Probing would only print the window it cannot show and the display libraries' own complaints.
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    SdlWindow::Config cfg;
    cfg.title = title;
    cfg.width = width;
    cfg.height = height;
    cfg.hidden = hidden;
    cfg.msaaSamples = path.msaaSamples;
    cfg.highDpi = path.highDpi;
    auto w = SdlWindow::Create(cfg, error);
    if (!w) return nullptr;
    // SDL falls back to an off-screen driver when there is no display: fine for a picture, not for play.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string d = driver ? driver : "";
    if (!hidden && !allowOffscreen && (d == "offscreen" || d == "dummy")) {
        error = "no display (SDL video driver \"" + d + "\")";
        return nullptr;
    }
    auto r = GlRenderer::Create(error);
    if (!r) return nullptr;
    if (!path.baking) r->SetBaking(false); // left alone otherwise: the renderer may have turned it off itself
    auto out = std::make_unique<AppWindow>(OpenTag{});
    auto backend = std::make_unique<SdlInputBackend>(sink);
    backend->SetWindowId(SDL_GetWindowID(w->Handle()));
    auto size = w->Size();
    backend->SetScreenSize(size.width, size.height);
    out->_impl->input = backend.get();
    input.AddBackend(std::move(backend));
    out->_impl->window = std::move(w);
    out->_impl->renderer = std::move(r);
    return out;
}

IRenderer& AppWindow::Renderer() {
    return *_impl->renderer;
}

void AppWindow::DrawableSize(int& width, int& height) const {
    auto d = _impl->window->DrawableSize();
    width = d.width;
    height = d.height;
}

void AppWindow::Present() {
    _impl->window->SwapBuffers();
}

SDL_Window* AppWindow::Handle() const {
    return _impl->window->Handle();
}

SdlInputBackend& AppWindow::Input() const {
    return *_impl->input;
}

} // namespace kw
