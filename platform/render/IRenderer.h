#pragma once
// What the game draws through: GPU resources by handle and one call per frame. GL or headless behind it.
#include "platform/render/Image.h"
#include "platform/render/MeshData.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ResourceHandle.h"

#include <cstdint>
#include <string>

namespace kw {

class IRenderer {
  public:
    virtual ~IRenderer() = default;

    // An invalid handle, and an error logged naming the problem, when the mesh cannot be drawn.
    virtual MeshHandle CreateMesh(const MeshData& mesh) = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;
    // rgba: width * height * 4 bytes, row 0 at the top. Invalid handle on bad arguments. Without mipmaps
    // (atlases: small mips would blend neighbouring entries, and each update would rebuild them).
    virtual TextureHandle CreateTexture(int width, int height, const uint8_t* rgba, bool mipmaps = true) = 0;
    // Replaces the pixels; the size may change. False when the handle or arguments are bad.
    virtual bool UpdateTexture(TextureHandle texture, int width, int height, const uint8_t* rgba) = 0;
    // Replaces the pixels of a rectangle (x, y from the top-left); false when it leaves the texture.
    virtual bool UpdateTextureRegion(TextureHandle texture, int x, int y, int width, int height,
                                     const uint8_t* rgba) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    virtual void Render(const RenderFrame& frame) = 0;
    // The last frame, row 0 at the top. For a window, call before swapping buffers.
    virtual bool ReadPixels(Image& out) = 0;
    virtual const RenderStats& Stats() const = 0;

    // Empty when the arguments describe a texture; otherwise what is wrong with them.
    static std::string TextureProblem(int width, int height, const uint8_t* rgba);
    // TextureProblem, logged under the operation's name; true when the texture arguments are good.
    static bool CheckTexture(const char* operation, int width, int height, const uint8_t* rgba);
    // CheckTexture for a rectangle of a texture of the given size.
    static bool CheckRegion(const char* operation, int textureWidth, int textureHeight, int x, int y, int width,
                            int height, const uint8_t* rgba);
    static constexpr int MAX_TEXTURE_SIZE = 8192;
};

} // namespace kw
