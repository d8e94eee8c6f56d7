#pragma once
// A RenderFrame flattened into GPU-ready arrays: batches, instance data and vertex streams, plus the stats.
#include "platform/engine/Matrix4x4.h"
#include "platform/render/CameraView.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ResourceHandle.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kw {

struct CompiledFrame {
    // Per-instance attributes of an instanced mesh draw.
    struct Instance {
        std::array<float, 16> model;
        std::array<float, 4> color;
        std::array<float, 4> emission; // rgb; a is 1 for an unlit instance
        std::array<float, 2> shine;    // specular strength, glossiness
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
    struct Range {
        uint32_t first = 0, count = 0;
    };
    // One instanced draw call of a mesh; or, with parts, one plain draw of the parts' instances baked into
    // a single vertex stream: a machine is many meshes of a few instances each, and one call each would
    // cost more than drawing them all at once.
    struct MeshBatch {
        MeshHandle mesh; // none when baked
        TextureHandle texture;
        bool lit = true; // baked: when any instance is; each instance says for itself
        bool transparent = false;
        uint32_t firstInstance = 0, instanceCount = 0;
        uint32_t trianglesPerInstance = 0; // 0 when baked: the parts say
        Range parts;                       // into meshParts
    };
    // The instances of one mesh inside a baked batch, in drawing order.
    struct MeshPart {
        MeshHandle mesh;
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
    std::vector<MeshPart> meshParts;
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
    // Every draw call of the frame, one a line, in drawing order: what made a batch, for finding the
    // calls to save. A debugging aid; it allocates.
    std::string Describe() const;
};

} // namespace kw
