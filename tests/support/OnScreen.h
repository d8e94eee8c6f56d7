#pragma once
// A hidden window with a GL renderer wired into the render system, for tests that draw a scene and look
// at the pixels. Open returns why it cannot draw (no display, the dummy driver), so the test can skip.
#include "platform/render/GlRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlWindow.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kw::test {

class OnScreen {
  public:
    ~OnScreen() { Close(); }
    std::string Open(int width, int height) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::strcmp(driver, "dummy") == 0) return "dummy video driver: no GL";
        SdlWindow::Config c;
        c.width = _w = width;
        c.height = _h = height;
        c.hidden = true;
        c.highDpi = false;
        std::string error;
        _window = SdlWindow::Create(c, error);
        if (!_window) return error;
        _renderer = GlRenderer::Create(error);
        if (!_renderer) return error;
        RenderSystem::Instance().SetRenderer(_renderer.get());
        return {};
    }
    void Close() {
        if (!_renderer) return;
        RenderSystem::Instance().SetRenderer(nullptr);
        _renderer.reset(); // before its context goes
        _window.reset();
    }
    IRenderer* Renderer() const { return _renderer.get(); }
    // Renders the scene, reads it back and writes it to file; an empty image when any step fails.
    Image Shot(const std::string& file, std::string& error) {
        Image img;
        RenderSystem::Instance().Render(_w, _h);
        if (!_renderer->ReadPixels(img)) {
            error = "could not read the frame back";
            return {};
        }
        if (!PngWriter::Write(file, img, error)) return {};
        return img;
    }
    // Pixels whose colour differs by more than a small tolerance (anti-aliasing, dithering).
    static int PixelsThatDiffer(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) return a.width * a.height;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const uint8_t *p = a.Pixel(x, y), *q = b.Pixel(x, y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
            }
        return n;
    }

  private:
    std::unique_ptr<SdlWindow> _window;
    std::unique_ptr<GlRenderer> _renderer;
    int _w = 0, _h = 0;
};

} // namespace kw::test
