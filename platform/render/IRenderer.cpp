/*
 * Turns texture arguments into a yes or no: one function words the problem, the next logs it under
 * the caller's operation name, and the last adds a bounds test of a rectangle against its texture.
 * They share no state, and a refused call logs one error.
 */
#include "platform/render/IRenderer.h"

#include "platform/engine/Log.h"

namespace kw {

std::string IRenderer::TextureProblem(int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIZE || height > MAX_TEXTURE_SIZE)
        return "texture size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1.." +
               std::to_string(MAX_TEXTURE_SIZE);
    if (rgba == nullptr) return "texture pixels are null";
    return {};
}

bool IRenderer::CheckTexture(const char* operation, int width, int height, const uint8_t* rgba) {
    std::string problem = TextureProblem(width, height, rgba);
    if (problem.empty()) return true;
    Log::Error("render", std::string(operation) + ": " + problem);
    return false;
}

bool IRenderer::CheckRegion(const char* operation, int tw, int th, int x, int y, int w, int h, const uint8_t* rgba) {
    // Runs first so w and h are at least 1 below. Edges may touch: x 200 with w 56 fits a 256 wide
    // texture.
    if (!CheckTexture(operation, w, h, rgba)) return false;
    if (x >= 0 && y >= 0 && x + w <= tw && y + h <= th) return true;
    Log::Error("render", std::string(operation) + ": region " + std::to_string(w) + " x " + std::to_string(h) +
                             " at " + std::to_string(x) + ", " + std::to_string(y) + " leaves the " +
                             std::to_string(tw) + " x " + std::to_string(th) + " texture");
    return false;
}

} // namespace kw
