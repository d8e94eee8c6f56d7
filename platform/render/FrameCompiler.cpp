#include "platform/render/FrameCompiler.h"

#include "platform/render/CameraMath.h"
#include "platform/render/SpriteGeometry.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kw {

namespace {

uint64_t BatchKey(const MeshDrawItem& item) {
    return (static_cast<uint64_t>(item.material.texture.id) << 33) |
           (static_cast<uint64_t>(item.material.lit ? 1 : 0) << 32) | item.mesh.id;
}

CompiledFrame::Instance MakeInstance(const MeshDrawItem& item) {
    const Color& c = item.material.baseColor;
    const Color& e = item.material.emission;
    return {item.model.m,
            {c.r, c.g, c.b, c.a},
            {e.r, e.g, e.b, 0},
            {item.material.specular, item.material.glossiness}};
}

// Adds the indices from firstIndex on as a batch, or grows the previous batch of the same range
// (batches from rangeStart on) when it has the same texture.
void CloseSpriteBatch(CompiledFrame& out, TextureHandle texture, uint32_t firstIndex, uint32_t rangeStart) {
    auto end = static_cast<uint32_t>(out.indices.size());
    if (end == firstIndex) return;
    if (out.spriteBatches.size() > rangeStart) {
        auto& last = out.spriteBatches.back();
        if (last.texture == texture && last.firstIndex + last.indexCount == firstIndex) {
            last.indexCount += end - firstIndex;
            return;
        }
    }
    out.spriteBatches.push_back({texture, firstIndex, end - firstIndex});
}

// assign() with a count past the capacity reallocates to exactly that count; the number of pieces grows a
// little most frames while the pile builds up, so grow by doubling instead.
template <class T> void Refill(std::vector<T>& v, size_t n, T value) {
    if (n > v.capacity()) v.reserve(std::max(n, v.capacity() * 2));
    v.assign(n, value);
}

// Sorts indexes by key, equal keys keeping their order, like a stable sort; std::stable_sort takes a
// temporary buffer from the heap on every call, this does not.
template <class Key> void SortIndexes(std::vector<uint32_t>& order, Key key) {
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const auto ka = key(a), kb = key(b);
        return ka < kb || (!(kb < ka) && a < b);
    });
}

} // namespace

void FrameCompiler::Compile(const RenderFrame& frame, int width, int height, const MeshLookup& meshes,
                            CompiledFrame& out) {
    out.Clear();
    out.width = width;
    out.height = height;
    out.light = frame.light;

    _cameraOrder.resize(frame.cameras.size());
    std::iota(_cameraOrder.begin(), _cameraOrder.end(), 0u);
    SortIndexes(_cameraOrder, [&](uint32_t i) { return frame.cameras[i].depth; });

    const CameraView* shadowView = nullptr;
    float shadowAspect = 1;
    uint32_t shadowCamera = 0, mostLit = 0;
    for (uint32_t ci : _cameraOrder) {
        const CameraView& view = frame.cameras[ci];
        CompiledFrame::Camera cam;
        cam.viewport = CameraMath::ViewportPixels(view.viewport, width, height);
        if (cam.viewport[2] <= 0 || cam.viewport[3] <= 0) continue;
        float aspect = static_cast<float>(cam.viewport[2]) / static_cast<float>(cam.viewport[3]);
        cam.view = CameraMath::View(view.position, view.rotation);
        cam.projection = CameraMath::Projection(view, aspect);
        cam.position = view.position;
        cam.clear = view.clear;
        cam.background = view.background;
        CompileMeshes(view, meshes, cam, out);
        CompileSprites(view, cam, out);
        uint32_t lit = 0;
        for (uint32_t b = cam.opaque.first; b < cam.opaque.first + cam.opaque.count; ++b)
            if (out.meshBatches[b].lit) lit += out.meshBatches[b].instanceCount;
        if (lit > mostLit) {
            mostLit = lit;
            shadowView = &view;
            shadowAspect = aspect;
            shadowCamera = static_cast<uint32_t>(out.cameras.size());
        }
        out.cameras.push_back(cam);
    }
    if (frame.light.shadows && shadowView)
        CompileShadow(frame.light, *shadowView, shadowAspect, shadowCamera, out);
    CompileOverlay(frame, out);

    RenderStats& s = out.stats;
    s.drawCalls =
        static_cast<uint32_t>(out.meshBatches.size() + out.spriteBatches.size() + out.particleBatches.size());
    if (out.shadow.on)
        for (uint32_t b = out.shadow.casters.first; b < out.shadow.casters.first + out.shadow.casters.count;
             ++b)
            if (out.meshBatches[b].lit) ++s.shadowDrawCalls;
    for (const auto& b : out.meshBatches) {
        s.instances += b.instanceCount;
        s.triangles += b.instanceCount * b.trianglesPerInstance;
    }
    s.triangles += static_cast<uint32_t>(out.indices.size() / 3 + out.particles.size() * 2);
}

void FrameCompiler::CompileMeshes(const CameraView& view, const MeshLookup& meshes,
                                  CompiledFrame::Camera& cam, CompiledFrame& out) {
    const auto& items = view.meshes;
    // Opaque: one batch per (mesh, texture, lit) in order of first appearance; instances of a batch are
    // contiguous, so count first and place second.
    ++_batchPass; // older entries of _batchOfKey read as absent, so the map keeps its nodes
    Refill(_itemBatch, items.size(), UINT32_MAX);
    const auto firstOpaque = static_cast<uint32_t>(out.meshBatches.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const MeshDrawItem& item = items[i];
        if (item.material.transparent) continue;
        auto [it, added] = _batchOfKey.try_emplace(BatchKey(item), BatchSlot{});
        BatchSlot& slot = it->second;
        if (added || slot.pass != _batchPass) {
            slot = {UINT32_MAX, _batchPass};
            std::optional<uint32_t> tris = meshes(item.mesh);
            if (tris) {
                slot.batch = static_cast<uint32_t>(out.meshBatches.size());
                CompiledFrame::MeshBatch b;
                b.mesh = item.mesh;
                b.texture = item.material.texture;
                b.lit = item.material.lit;
                b.trianglesPerInstance = *tris;
                out.meshBatches.push_back(b);
            }
        }
        if (slot.batch == UINT32_MAX) {
            ++out.stats.skippedItems;
            continue;
        }
        _itemBatch[i] = slot.batch;
        ++out.meshBatches[slot.batch].instanceCount;
    }
    auto next = static_cast<uint32_t>(out.instances.size());
    for (size_t b = firstOpaque; b < out.meshBatches.size(); ++b) {
        out.meshBatches[b].firstInstance = next;
        next += out.meshBatches[b].instanceCount;
        out.meshBatches[b].instanceCount = 0;
    }
    out.instances.resize(next);
    for (size_t i = 0; i < items.size(); ++i) {
        if (_itemBatch[i] == UINT32_MAX) continue;
        auto& b = out.meshBatches[_itemBatch[i]];
        out.instances[b.firstInstance + b.instanceCount++] = MakeInstance(items[i]);
    }
    cam.opaque = {firstOpaque, static_cast<uint32_t>(out.meshBatches.size()) - firstOpaque};

    // Transparent: back to front by distance along the view direction; neighbours that share a
    // batch key still merge into one draw.
    const Vector3 forward = view.rotation * Vector3::Forward();
    _order.clear();
    Refill(_depth, items.size(), 0.0f);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!items[i].material.transparent) continue;
        const auto& m = items[i].model.m;
        _depth[i] = Vector3::Dot(Vector3{m[12], m[13], m[14]} - view.position, forward);
        _order.push_back(static_cast<uint32_t>(i));
    }
    SortIndexes(_order, [&](uint32_t i) { return -_depth[i]; }); // far to near
    const auto firstTransparent = static_cast<uint32_t>(out.meshBatches.size());
    uint64_t lastKey = UINT64_MAX;
    std::optional<uint32_t> lastTris;
    for (uint32_t i : _order) {
        const MeshDrawItem& item = items[i];
        uint64_t key = BatchKey(item);
        if (key != lastKey) {
            lastKey = key;
            lastTris = meshes(item.mesh);
            if (lastTris) {
                CompiledFrame::MeshBatch b;
                b.mesh = item.mesh;
                b.texture = item.material.texture;
                b.lit = item.material.lit;
                b.transparent = true;
                b.firstInstance = static_cast<uint32_t>(out.instances.size());
                b.trianglesPerInstance = *lastTris;
                out.meshBatches.push_back(b);
            }
        }
        if (!lastTris) {
            ++out.stats.skippedItems;
            continue;
        }
        out.instances.push_back(MakeInstance(item));
        ++out.meshBatches.back().instanceCount;
    }
    cam.transparent = {firstTransparent, static_cast<uint32_t>(out.meshBatches.size()) - firstTransparent};
}

void FrameCompiler::CompileShadow(const DirectionalLight& light, const CameraView& view, float aspect,
                                  uint32_t camera, CompiledFrame& out) {
    Vector3 dir = light.direction.Normalized();
    if (dir.SqrMagnitude() == 0) dir = Vector3::Down();
    const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    const Matrix4x4 lightView = CameraMath::View(Vector3::Zero(), Quaternion::LookRotation(dir, up));

    // The slice of the camera's view the map covers, as eight corners in the light's eye space.
    const float nearD = std::max(view.nearClip, 1e-3f);
    const float farD = std::max(nearD + 1e-3f, std::min(view.farClip, light.shadowDistance));
    const bool ortho = view.projection == CameraView::Projection::Orthographic;
    const float tanHalf = std::tan(view.fieldOfView * Mathf::DEG2RAD * 0.5f);
    Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (float d : {nearD, farD})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f}) {
                const float halfH = ortho ? view.orthographicSize : tanHalf * d;
                Vector3 p = view.position + view.rotation * Vector3{sx * halfH * aspect, sy * halfH, d};
                Vector3 e = lightView.MultiplyPoint(p);
                lo = {std::min(lo.x, e.x), std::min(lo.y, e.y), std::min(lo.z, e.z)};
                hi = {std::max(hi.x, e.x), std::max(hi.y, e.y), std::max(hi.z, e.z)};
            }

    // Square texels on whole-texel boundaries, and extents rounded up to whole units, so a still light over
    // a camera that moves a little keeps every texel's place: shadow edges do not crawl.
    const float size = static_cast<float>(CompiledFrame::Shadow::MAP_SIZE);
    const float pad = 2.0f + std::max(light.shadowSoftness, 0.0f); // texels the filter reads past the slice
    const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) + 1.0f) * (1.0f + 2.0f * pad / size);
    const float texel = extent / size;
    const float cx = std::round((lo.x + hi.x) * 0.5f / texel) * texel;
    const float cy = std::round((lo.y + hi.y) * 0.5f / texel) * texel;
    const float left = cx - extent * 0.5f, right = cx + extent * 0.5f;
    const float bottom = cy - extent * 0.5f, top = cy + extent * 0.5f;

    // Depth runs from the casters nearest the light (they may stand outside the slice and still throw
    // shadows into it) to the far side of the slice. Eye z is negative in front.
    float nearest = -hi.z, farthest = -lo.z;
    const CompiledFrame::Camera& cam = out.cameras[camera];
    for (uint32_t b = cam.opaque.first; b < cam.opaque.first + cam.opaque.count; ++b) {
        const auto& batch = out.meshBatches[b];
        if (!batch.lit) continue;
        for (uint32_t i = batch.firstInstance; i < batch.firstInstance + batch.instanceCount; ++i) {
            const auto& m = out.instances[i].model;
            // The primitives and pieces reach at most one unit from their centre along each local axis
            // (the 10-unit Plane is the exception: a tilted one high above the slice may lose its top).
            const float reach = Vector3{m[0], m[1], m[2]}.Magnitude() +
                                Vector3{m[4], m[5], m[6]}.Magnitude() +
                                Vector3{m[8], m[9], m[10]}.Magnitude();
            Vector3 e = lightView.MultiplyPoint({m[12], m[13], m[14]});
            if (e.x + reach < left || e.x - reach > right || e.y + reach < bottom || e.y - reach > top)
                continue;
            nearest = std::min(nearest, -e.z - reach);
        }
    }
    const float margin = 0.5f;
    auto& s = out.shadow;
    s.on = true;
    s.view = lightView;
    s.projection = Matrix4x4::Orthographic(left, right, bottom, top, nearest - margin, farthest + margin);
    s.casters = cam.opaque;
    s.texelSize = texel;
}

void FrameCompiler::CompileSprites(const CameraView& view, CompiledFrame::Camera& cam, CompiledFrame& out) {
    const bool ortho = view.projection == CameraView::Projection::Orthographic;
    const Vector3 forward = view.rotation * Vector3::Forward();

    // Every line of a camera is one untextured draw.
    auto firstBatch = static_cast<uint32_t>(out.spriteBatches.size());
    auto firstIndex = static_cast<uint32_t>(out.indices.size());
    for (const LineItem& line : view.lines)
        SpriteGeometry::AppendLine(line, view.position, forward, ortho, out.vertices, out.indices);
    if (out.indices.size() > firstIndex)
        out.spriteBatches.push_back(
            {TextureHandle{}, firstIndex, static_cast<uint32_t>(out.indices.size()) - firstIndex});
    cam.lines = {firstBatch, static_cast<uint32_t>(out.spriteBatches.size()) - firstBatch};

    firstBatch = static_cast<uint32_t>(out.spriteBatches.size());
    _order.resize(view.worldQuads.size());
    std::iota(_order.begin(), _order.end(), 0u);
    SortIndexes(_order, [&](uint32_t i) { return view.worldQuads[i].sortingOrder; });
    for (uint32_t i : _order) {
        const WorldQuad& q = view.worldQuads[i];
        auto start = static_cast<uint32_t>(out.indices.size());
        SpriteGeometry::AppendWorldQuad(q, out.vertices, out.indices);
        CloseSpriteBatch(out, q.texture, start, firstBatch);
    }
    cam.worldQuads = {firstBatch, static_cast<uint32_t>(out.spriteBatches.size()) - firstBatch};

    auto firstParticleBatch = static_cast<uint32_t>(out.particleBatches.size());
    for (const ParticleBurst& burst : view.particles) {
        auto start = static_cast<uint32_t>(out.particles.size());
        for (const auto& p : burst.points)
            if (p.size > 0)
                out.particles.push_back({{p.position.x, p.position.y, p.position.z},
                                         p.size,
                                         {p.color.r, p.color.g, p.color.b, p.color.a}});
        auto count = static_cast<uint32_t>(out.particles.size()) - start;
        if (count == 0) continue;
        if (out.particleBatches.size() > firstParticleBatch &&
            out.particleBatches.back().texture == burst.texture)
            out.particleBatches.back().count += count;
        else
            out.particleBatches.push_back({burst.texture, start, count});
    }
    cam.particles = {firstParticleBatch,
                     static_cast<uint32_t>(out.particleBatches.size()) - firstParticleBatch};
}

void FrameCompiler::CompileOverlay(const RenderFrame& frame, CompiledFrame& out) {
    float w = frame.overlayWidth > 0 ? frame.overlayWidth : static_cast<float>(out.width);
    float h = frame.overlayHeight > 0 ? frame.overlayHeight : static_cast<float>(out.height);
    out.overlayProjection = Matrix4x4::Orthographic(0, std::max(w, 1.0f), 0, std::max(h, 1.0f), -1, 1);
    auto firstBatch = static_cast<uint32_t>(out.spriteBatches.size());
    for (const OverlayQuad& q : frame.overlay) {
        auto start = static_cast<uint32_t>(out.indices.size());
        SpriteGeometry::AppendOverlay(q, out.vertices, out.indices);
        CloseSpriteBatch(out, q.texture, start, firstBatch);
    }
    out.overlay = {firstBatch, static_cast<uint32_t>(out.spriteBatches.size()) - firstBatch};
}

} // namespace kw
