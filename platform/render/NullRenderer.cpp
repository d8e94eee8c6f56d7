/*
 * Does the bookkeeping of a renderer without a GPU: creating a mesh or texture records its
 * triangle count or size under a new id, and Render passes the frame to the compiler with a lookup
 * into those counts. The compiled result stays in _frame, which Stats, LastFrame and ReadPixels
 * read afterwards. ReadPixels therefore needs an earlier Render with a positive size.
 */
#include "platform/render/NullRenderer.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>

namespace kw {

MeshHandle NullRenderer::CreateMesh(const MeshData& mesh) {
    std::string problem = mesh.Validate();
    if (!problem.empty()) {
        Log::Error("render", "CreateMesh: " + problem);
        return {};
    }
    // Meshes and textures draw from one counter that starts at 1, so an id is not handed out again
    // after a destroy and a stale handle finds nothing. A mesh that fails validation uses up no
    // id.
    uint32_t id = _nextId++;
    _meshTriangles[id] = static_cast<uint32_t>(mesh.TriangleCount());
    return {id};
}

void NullRenderer::DestroyMesh(MeshHandle mesh) {
    _meshTriangles.erase(mesh.id);
}

TextureHandle NullRenderer::CreateTexture(int width, int height, const uint8_t* rgba, bool) {
    if (!CheckTexture("CreateTexture", width, height, rgba)) return {};
    uint32_t id = _nextId++;
    _textureSizes[id] = {width, height};
    return {id};
}

bool NullRenderer::UpdateTexture(TextureHandle texture, int width, int height, const uint8_t* rgba) {
    auto it = _textureSizes.find(texture.id);
    if (it == _textureSizes.end()) {
        Log::Error("render", "UpdateTexture: unknown texture " + std::to_string(texture.id));
        return false;
    }
    // The check comes before the size is written, so a refused update leaves the recorded size as
    // it was.
    if (!CheckTexture("UpdateTexture", width, height, rgba)) return false;
    it->second = {width, height};
    return true;
}

bool NullRenderer::UpdateTextureRegion(TextureHandle texture, int x, int y, int width, int height,
                                       const uint8_t* rgba) {
    auto it = _textureSizes.find(texture.id);
    if (it == _textureSizes.end()) {
        Log::Error("render", "UpdateTextureRegion: unknown texture " + std::to_string(texture.id));
        return false;
    }
    // The region is tested against the size from the last successful create or update; no pixels
    // are kept, so nothing is stored.
    return CheckRegion("UpdateTextureRegion", it->second.first, it->second.second, x, y, width, height, rgba);
}

void NullRenderer::DestroyTexture(TextureHandle texture) {
    _textureSizes.erase(texture.id);
}

void NullRenderer::Render(const RenderFrame& frame) {
    _compiler.Compile(
        frame,
        [this](MeshHandle h) -> std::optional<uint32_t> {
            auto it = _meshTriangles.find(h.id);
            // An empty result means the handle is unknown or destroyed, which differs from a known
            // mesh with zero triangles.
            if (it == _meshTriangles.end()) return std::nullopt;
            return it->second;
        },
        _frame);
}

bool NullRenderer::ReadPixels(Image& out) {
    if (_frame.width <= 0 || _frame.height <= 0) {
        Log::Error("render", "ReadPixels: no frame rendered yet");
        return false;
    }
    out.width = _frame.width;
    out.height = _frame.height;
    // Zeroed pixels plus the alpha loop below give opaque black wherever no camera clears colour.
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    // Clamping first keeps the cast within a byte: 0.5 becomes 127.5 and rounds to 128, while 1.7
    // becomes 255.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    // Each camera that clears colour fills its viewport, later cameras on top, as the GPU would.
    for (const auto& cam : _frame.cameras) {
        if (cam.clear != CameraView::Clear::ColorAndDepth) continue;
        const uint8_t px[4] = {byte(cam.background.r), byte(cam.background.g), byte(cam.background.b),
                               byte(cam.background.a)};
        auto [x, y, w, h] = cam.viewport;
        for (int row = y; row < y + h; ++row) {
            // Viewport rows count up from the bottom but image rows count down from the top: with
            // height 100, row 0 lands on image row 99.
            int top = out.height - 1 - row;
            for (int col = x; col < x + w; ++col)
                std::copy(px, px + 4, out.Pixel(col, top));
        }
    }
    return true;
}

} // namespace kw
