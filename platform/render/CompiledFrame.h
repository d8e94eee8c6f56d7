#pragma once
// A RenderFrame flattened into GPU-ready arrays: batches, instance data and vertex streams, plus the stats.
#include "platform/engine/Matrix4x4.h"
#include "platform/render/CameraView.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ResourceHandle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kw {

struct CompiledFrame {
    // Per-instance attributes of an instanced mesh draw.
    struct Instance {
        std::array<float, 16> model;
        std::array<float, 4> color;
        std::array<float, 4> emission;
        std::array<float, 2> shine; // specular strength, glossiness
    };
    // Vertex of lines, world quads and overlay quads; positions are world units or overlay units.
    struct Vertex {
        std::array<float, 3> position;
        std::array<float, 2> uv;
        std::array<float, 4> color;
    };
    struct Particle {
        std::array<float, 3> position;
        float size;
        std::array<float, 4> color;
    };
    // One instanced draw call.
    struct MeshBatch {
        MeshHandle mesh;
        TextureHandle texture;
        bool lit = true;
        bool transparent = false;
        uint32_t firstInstance = 0, instanceCount = 0;
        uint32_t trianglesPerInstance = 0;
    };
    // One indexed draw over vertices/indices with a single texture.
    struct SpriteBatch {
        TextureHandle texture;
        uint32_t firstIndex = 0, indexCount = 0;
    };
    struct ParticleBatch {
        TextureHandle texture;
        uint32_t first = 0, count = 0;
    };
    struct Range {
        uint32_t first = 0, count = 0;
    };
    struct Camera {
        Matrix4x4 view, projection;
        Vector3 position;
        std::array<int, 4> viewport{}; // pixels x, y, w, h
        CameraView::Clear clear = CameraView::Clear::ColorAndDepth;
        Color background;
        Range opaque, transparent; // into meshBatches
        Range lines, worldQuads;   // into spriteBatches
        Range particles;           // into particleBatches
    };

    // The depth pass from the light: the lit opaque batches of one camera, drawn into a map that every
    // camera's lit meshes then sample.
    struct Shadow {
        static constexpr int MAP_SIZE = 1024; // texels a side
        bool on = false;
        Matrix4x4 view, projection; // world to the light's clip space: projection * view
        Range casters;              // into meshBatches; unlit batches in it are skipped
        float texelSize = 0;        // world units one map texel covers, for the receivers' offset
    };

    int width = 0, height = 0;
    DirectionalLight light;
    Shadow shadow;
    std::vector<Camera> cameras; // in drawing order
    std::vector<MeshBatch> meshBatches;
    std::vector<Instance> instances;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SpriteBatch> spriteBatches;
    std::vector<Particle> particles;
    std::vector<ParticleBatch> particleBatches;
    Range overlay; // into spriteBatches
    Matrix4x4 overlayProjection;
    RenderStats stats;

    // Empties the arrays but keeps their memory for the next frame.
    void Clear();
};

} // namespace kw
