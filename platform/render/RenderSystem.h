#pragma once
// Turns the scene's cameras, renderers, lines and particles into one RenderFrame and hands it to a renderer.
#include "platform/render/IRenderer.h"
#include "platform/render/RenderFrame.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class RenderSystem {
  public:
    static RenderSystem& Instance();

    void SetRenderer(IRenderer* renderer) {
        _renderer = renderer;
        _meshes.clear();
    }
    IRenderer* renderer() const { return _renderer; }

    // The built-in mesh of that name, made on first use; an invalid handle for an unknown name.
    MeshHandle Mesh(const std::string& name);
    // Geometry of a built-in mesh, for colliders.
    static bool MeshGeometry(const std::string& name, std::vector<Vector3>& vertices,
                             std::vector<uint32_t>& indices);

    // Other layers (UI) add their overlay and world quads while the frame is built.
    void AddFrameContributor(std::function<void(RenderFrame&)> fn) { _contributors.push_back(std::move(fn)); }

    // Off turns every light's shadows off, whatever the scene says (a flag for slow machines).
    void SetShadowsAllowed(bool allowed) { _shadowsAllowed = allowed; }
    bool ShadowsAllowed() const { return _shadowsAllowed; }

    void Render(int width, int height);
    const RenderFrame& LastFrame() const { return _frame; }
    // The cameras of the frame being built, in the order of its camera views.
    const std::vector<class Camera*>& FrameCameras() const { return _frameCameras; }

  private:
    IRenderer* _renderer = nullptr;
    std::map<std::string, MeshHandle> _meshes;
    std::vector<std::function<void(RenderFrame&)>> _contributors;
    RenderFrame _frame;
    std::vector<class Camera*> _frameCameras;
    bool _shadowsAllowed = true;
};

} // namespace kw
