#pragma once
// Renderer for headless runs and tests: keeps handles and computes the same batches and stats as the GL
// renderer, but draws nothing; ReadPixels gives the cleared background.
#include "platform/render/CompiledFrame.h"
#include "platform/render/FrameCompiler.h"
#include "platform/render/IRenderer.h"

#include <unordered_map>

namespace kw {

class NullRenderer final : public IRenderer {
  public:
    MeshHandle CreateMesh(const MeshData& mesh) override;
    void DestroyMesh(MeshHandle mesh) override;
    TextureHandle CreateTexture(int width, int height, const uint8_t* rgba, bool mipmaps = true) override;
    bool UpdateTexture(TextureHandle texture, int width, int height, const uint8_t* rgba) override;
    bool UpdateTextureRegion(TextureHandle texture, int x, int y, int width, int height,
                             const uint8_t* rgba) override;
    void DestroyTexture(TextureHandle texture) override;
    void Render(const RenderFrame& frame) override;
    bool ReadPixels(Image& out) override;
    const RenderStats& Stats() const override { return _frame.stats; }

    size_t MeshCount() const { return _meshTriangles.size(); }
    size_t TextureCount() const { return _textureSizes.size(); }
    // The last frame as the GL renderer would have drawn it.
    const CompiledFrame& LastFrame() const { return _frame; }

  private:
    uint32_t _nextId = 1;
    std::unordered_map<uint32_t, uint32_t> _meshTriangles;
    std::unordered_map<uint32_t, std::pair<int, int>> _textureSizes;
    FrameCompiler _compiler;
    CompiledFrame _frame;
};

} // namespace kw
