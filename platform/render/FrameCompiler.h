#pragma once
// Turns a RenderFrame into a CompiledFrame: orders cameras, groups mesh items into instanced batches,
// sorts transparent items and builds the sprite geometry. Shared by every renderer, so stats agree.
#include "platform/render/CompiledFrame.h"
#include "platform/render/RenderFrame.h"

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kw {

class FrameCompiler {
  public:
    // Triangle count of a mesh, or nothing when the handle is unknown (its items are skipped).
    using MeshLookup = std::function<std::optional<uint32_t>(MeshHandle)>;

    void Compile(const RenderFrame& frame, const MeshLookup& meshes, CompiledFrame& out) {
        Compile(frame, frame.width, frame.height, meshes, out);
    }
    // The same on a target of the given pixel size, whatever the frame says.
    void Compile(const RenderFrame& frame, int width, int height, const MeshLookup& meshes,
                 CompiledFrame& out);

    // Off: every batch keeps its own draw, as before baking; for comparing pictures.
    void SetBaking(bool on) { _baking = on; }

  private:
    void CompileMeshes(const CameraView& view, const MeshLookup& meshes, CompiledFrame::Camera& cam,
                       CompiledFrame& out);
    // Fits the light's map to the camera's view slice and names its lit opaque batches as the casters.
    void CompileShadow(const DirectionalLight& light, const CameraView& view, float aspect, uint32_t camera,
                       CompiledFrame& out);
    void CompileSprites(const CameraView& view, CompiledFrame::Camera& cam, CompiledFrame& out);
    void CompileOverlay(const RenderFrame& frame, CompiledFrame& out);
    // Gives the counted opaque batches from first on their instance ranges, baking the small ones of one
    // look into a single batch; fills _rawFirst with where each counted batch's instances go.
    void PlaceOpaque(uint32_t first, CompiledFrame& out);
    // Folds neighbouring small transparent batches of one look into baked batches.
    void BakeTransparentRuns(uint32_t first, CompiledFrame& out);

    // Scratch space kept between frames so a steady scene allocates nothing.
    std::vector<uint32_t> _cameraOrder;
    std::vector<uint32_t> _order;
    std::vector<uint32_t> _itemBatch;
    std::vector<float> _depth;
    std::vector<CompiledFrame::MeshBatch> _raw;
    std::vector<uint32_t> _rawTarget, _rawFirst, _rawFill;
    // Batch of a key in the camera pass numbered pass; entries of earlier passes are stale, not erased.
    struct BatchSlot {
        uint32_t batch = UINT32_MAX;
        uint64_t pass = 0;
    };
    std::unordered_map<uint64_t, BatchSlot> _batchOfKey;
    uint64_t _batchPass = 0;
    bool _baking = true;
    // What each item of a camera put into its instance last frame, to tell the items that held still.
    std::vector<std::vector<uint64_t>> _lastSums;
    std::vector<uint64_t> _sums;
    std::vector<uint8_t> _rawStill; // per counted opaque batch of the camera being compiled
};

} // namespace kw
