/*
 * Resets a compiled frame for reuse and prints its draw calls as text. The batches refer to each
 * other and to the streams by index ranges, so the arrays are emptied together. Describe walks
 * those ranges pass by pass and leaves the wording to MeshLine and SpriteLines. For a frame filled
 * by FrameCompiler, its line count equals drawCalls plus shadowDrawCalls in the stats.
 */
#include "platform/render/CompiledFrame.h"

#include <string>

namespace kw {

void CompiledFrame::Clear() {
    // The light is not reset here; FrameCompiler::Compile overwrites it right after this call.
    width = height = 0;
    shadow = {};
    cameras.clear();
    meshBatches.clear();
    meshParts.clear();
    instances.clear();
    vertices.clear();
    indices.clear();
    spriteBatches.clear();
    particles.clear();
    particleBatches.clear();
    overlay = {};
    overlayProjection = Matrix4x4::Identity();
    stats = {};
}

namespace {

std::string MeshLine(const char* pass, const CompiledFrame& f, const CompiledFrame::MeshBatch& b) {
    std::string s =
        std::string(pass) + " texture " + std::to_string(b.texture.id) + (b.lit ? " lit" : " unlit");
    // No parts means an instanced draw; a baked batch has no mesh and 0 triangles per instance, so
    // its parts are listed instead.
    if (b.parts.count == 0)
        return s + " mesh " + std::to_string(b.mesh.id) + " x" + std::to_string(b.instanceCount) + " (" +
               std::to_string(b.trianglesPerInstance) + " triangles each)\n";
    s += " baked:";
    for (uint32_t p = b.parts.first; p < b.parts.first + b.parts.count; ++p)
        s += " mesh " + std::to_string(f.meshParts[p].mesh.id) + " x" +
             std::to_string(f.meshParts[p].instanceCount);
    return s + "\n";
}

std::string SpriteLines(const char* pass, const CompiledFrame& f, CompiledFrame::Range r) {
    std::string s;
    // An empty range adds no text. Three indices make a triangle, so an indexCount of 12 prints as
    // 4.
    for (uint32_t i = r.first; i < r.first + r.count; ++i)
        s += std::string(pass) + " texture " + std::to_string(f.spriteBatches[i].texture.id) + " " +
             std::to_string(f.spriteBatches[i].indexCount / 3) + " triangles\n";
    return s;
}

} // namespace

std::string CompiledFrame::Describe() const {
    std::string s;
    // Casters are a camera's opaque batches, so a lit one is printed here and again under that
    // camera.
    if (shadow.on)
        for (uint32_t b = shadow.casters.first; b < shadow.casters.first + shadow.casters.count; ++b)
            if (meshBatches[b].lit) s += MeshLine("depth", *this, meshBatches[b]);
    // The number printed is the place in drawing order, not in RenderFrame: the compiler sorts by
    // depth and drops cameras whose viewport has no pixels.
    for (size_t c = 0; c < cameras.size(); ++c) {
        const Camera& cam = cameras[c];
        const std::string tag = "camera " + std::to_string(c);
        for (uint32_t b = cam.opaque.first; b < cam.opaque.first + cam.opaque.count; ++b)
            s += MeshLine((tag + " opaque").c_str(), *this, meshBatches[b]);
        s += SpriteLines((tag + " lines").c_str(), *this, cam.lines);
        for (uint32_t b = cam.transparent.first; b < cam.transparent.first + cam.transparent.count; ++b)
            s += MeshLine((tag + " transparent").c_str(), *this, meshBatches[b]);
        s += SpriteLines((tag + " world quads").c_str(), *this, cam.worldQuads);
        for (uint32_t b = cam.particles.first; b < cam.particles.first + cam.particles.count; ++b)
            s += tag + " particles texture " + std::to_string(particleBatches[b].texture.id) + " x" +
                 std::to_string(particleBatches[b].count) + "\n";
    }
    s += SpriteLines("overlay", *this, overlay);
    return s;
}

} // namespace kw
