#pragma once
// The game window and its OpenGL 3.3 core context; leaves event polling to the input backend.
#include <memory>
#include <string>

struct SDL_Window;

namespace kw {

class SdlWindow {
  public:
    struct Config {
        std::string title = "Kernelworks";
        int width = 540; // window points; a high-DPI drawable has more pixels
        int height = 960;
        bool resizable = true;
        bool highDpi = true;
        bool vsync = true;
        int msaaSamples = 4; // falls back to none when the display cannot do it
        bool hidden = false;
    };
    struct Extent {
        int width = 0, height = 0;
    };

    // Nothing, with error set, when there is no display or no GL 3.3 core context; the caller decides
    // whether to go headless.
    static std::unique_ptr<SdlWindow> Create(const Config& config, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void SwapBuffers();
    Extent Size() const;         // window points
    Extent DrawableSize() const; // pixels
    bool VsyncEnabled() const { return _vsync; }
    int MsaaSamples() const { return _msaaSamples; }
    void SetTitle(const std::string& title);
    SDL_Window* Handle() const { return _window; }

    // Use Create; the tag only lets make_unique reach the constructor.
    struct CreateTag {};
    explicit SdlWindow(CreateTag) {}

  private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = false;
    int _msaaSamples = 0;
};

} // namespace kw
