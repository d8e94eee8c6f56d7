#include "platform/render/FrameCompiler.h"

#include "platform/render/CameraMath.h"
#include "platform/render/SpriteGeometry.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kw {

namespace {

// Baking copies the vertices of every instance that changes. Batches of at most this many triangles bake
// whether they move or not; the items that held still since last frame (the machine) bake up to the
// larger limit, while a big batch that keeps moving (the pieces) keeps its instanced draw.
constexpr uint32_t BAKE_MAX_TRIANGLES = 32768;
constexpr uint64_t STILL_KEY = 1ull << 63; // the batch key of items that held still since last frame
constexpr uint32_t BAKE_MAX_STILL_TRIANGLES = 262144;

uint64_t Triangles(const CompiledFrame::MeshBatch& b) {
    return static_cast<uint64_t>(b.instanceCount) * b.trianglesPerInstance;
}

bool Bakeable(const CompiledFrame::MeshBatch& b) {
    return b.mesh && Triangles(b) <= BAKE_MAX_TRIANGLES;
}

// A sum over what an item puts into its instance, eight bytes a step; equal frames give equal sums. A
// collision only costs a baked stream's rewrite, which compares the bytes itself.
uint64_t Mix(uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    return h;
}

uint64_t ItemSum(uint64_t h, const MeshDrawItem& item) {
    const Material& m = item.material;
    h = Mix(h, item.model.m.data(), sizeof item.model.m);
    const float look[10] = {m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a, m.emission.r,
                            m.emission.g,  m.emission.b,  m.specular,    m.glossiness,  0};
    return Mix(h, look, sizeof look);
}

uint64_t BatchKey(const MeshDrawItem& item) {
    return (static_cast<uint64_t>(item.material.texture.id) << 33) |
           (static_cast<uint64_t>(item.material.lit ? 1 : 0) << 32) | item.mesh.id;
}

CompiledFrame::Instance MakeInstance(const MeshDrawItem& item) {
    const Color& c = item.material.baseColor;
    const Color& e = item.material.emission;
    return {item.model.m,
            {c.r, c.g, c.b, c.a},
            {e.r, e.g, e.b, item.material.lit ? 0.0f : 1.0f}, // a baked batch may mix lit and unlit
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
    for (const auto& p : out.meshParts)
        s.triangles += p.instanceCount * p.trianglesPerInstance;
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
    const auto camera = out.cameras.size();
    if (camera >= _lastSums.size()) _lastSums.resize(camera + 1);
    std::vector<uint64_t>& last = _lastSums[camera];
    Refill(_sums, items.size(), uint64_t{0});
    _rawStill.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const MeshDrawItem& item = items[i];
        if (item.material.transparent) continue;
        // An item that holds still goes into a batch apart from its moving like, so the machine can be
        // baked once while the parts that turn and the pieces that fall stay out of its stream.
        const uint64_t key = BatchKey(item);
        const uint64_t sum = ItemSum(Mix(14695981039346656037ull, &key, sizeof key), item);
        _sums[i] = sum;
        // Looked up by value: the renderers' order shifts when pieces come and go.
        const bool still = std::binary_search(last.begin(), last.end(), sum);
        auto [it, added] = _batchOfKey.try_emplace(key | (still ? STILL_KEY : 0), BatchSlot{});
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
                _rawStill.push_back(still);
            }
        }
        if (slot.batch == UINT32_MAX) {
            ++out.stats.skippedItems;
            continue;
        }
        _itemBatch[i] = slot.batch;
        ++out.meshBatches[slot.batch].instanceCount;
    }
    last.swap(_sums); // this camera's sums are the next frame's last ones
    std::sort(last.begin(), last.end());
    PlaceOpaque(firstOpaque, out);
    for (size_t i = 0; i < items.size(); ++i) {
        if (_itemBatch[i] == UINT32_MAX) continue;
        const uint32_t r = _itemBatch[i] - firstOpaque;
        out.instances[_rawFirst[r] + _rawFill[r]++] = MakeInstance(items[i]);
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
    BakeTransparentRuns(firstTransparent, out);
    cam.transparent = {firstTransparent, static_cast<uint32_t>(out.meshBatches.size()) - firstTransparent};
}

void FrameCompiler::PlaceOpaque(uint32_t first, CompiledFrame& out) {
    // The batches from first on are counted but not placed; take them out and put back the final ones.
    _raw.assign(out.meshBatches.begin() + first, out.meshBatches.end());
    out.meshBatches.resize(first);
    const size_t n = _raw.size();
    auto sameBatch = [](const CompiledFrame::MeshBatch& a, const CompiledFrame::MeshBatch& b) {
        return a.mesh == b.mesh && a.texture == b.texture && a.lit == b.lit;
    };
    auto small = [&](size_t r) {
        return _baking &&
               (Bakeable(_raw[r]) || (_rawStill[r] && Triangles(_raw[r]) <= BAKE_MAX_STILL_TRIANGLES));
    };
    // Lighting is per instance in a baked stream, so only the texture parts batches.
    auto sameLook = [](const CompiledFrame::MeshBatch& a, const CompiledFrame::MeshBatch& b) {
        return a.texture == b.texture;
    };
    // Final batch of each counted one: small batches of one look share a baked batch when there are two
    // or more of them; the rest keep their instanced draw. There are a few dozen batches at most.
    Refill(_rawTarget, n, UINT32_MAX);
    for (size_t r = 0; r < n; ++r) {
        if (small(r)) {
            for (size_t e = 0; e < r && _rawTarget[r] == UINT32_MAX; ++e)
                if (small(e) && sameLook(_raw[e], _raw[r])) _rawTarget[r] = _rawTarget[e];
            if (_rawTarget[r] != UINT32_MAX) continue;
            bool partner = false;
            for (size_t l = r + 1; l < n && !partner; ++l)
                partner = small(l) && sameLook(_raw[l], _raw[r]);
            if (partner) {
                _rawTarget[r] = static_cast<uint32_t>(out.meshBatches.size());
                CompiledFrame::MeshBatch b;
                b.texture = _raw[r].texture;
                b.lit = false; // lit when any part is
                out.meshBatches.push_back(b);
                continue;
            }
        }
        // Still and moving items of a mesh that are not baked share their instanced draw again.
        for (size_t e = 0; e < r && _rawTarget[r] == UINT32_MAX; ++e)
            if (!small(e) && sameBatch(_raw[e], _raw[r])) _rawTarget[r] = _rawTarget[e];
        if (_rawTarget[r] != UINT32_MAX) continue;
        _rawTarget[r] = static_cast<uint32_t>(out.meshBatches.size());
        out.meshBatches.push_back(_raw[r]);
    }
    // Instances of a batch, and of each part in it, are contiguous.
    Refill(_rawFirst, n, 0u);
    Refill(_rawFill, n, 0u);
    auto next = static_cast<uint32_t>(out.instances.size());
    for (auto b = static_cast<uint32_t>(first); b < out.meshBatches.size(); ++b) {
        auto& batch = out.meshBatches[b];
        batch.firstInstance = next;
        batch.instanceCount = 0;
        const bool baked = !batch.mesh;
        if (baked) batch.parts.first = static_cast<uint32_t>(out.meshParts.size());
        // Still parts first, so the instances that change every frame are one span at the end.
        for (size_t k = 0; k < 2 * n; ++k) {
            const size_t r = k % n;
            if (_rawTarget[r] != b || (k < n) != (_rawStill[r] != 0)) continue;
            _rawFirst[r] = next;
            batch.lit = batch.lit || _raw[r].lit;
            if (baked)
                out.meshParts.push_back(
                    {_raw[r].mesh, next, _raw[r].instanceCount, _raw[r].trianglesPerInstance});
            next += _raw[r].instanceCount;
            batch.instanceCount += _raw[r].instanceCount;
        }
        if (baked) batch.parts.count = static_cast<uint32_t>(out.meshParts.size()) - batch.parts.first;
    }
    out.instances.resize(next);
}

void FrameCompiler::BakeTransparentRuns(uint32_t first, CompiledFrame& out) {
    // Back to front the batches alternate between meshes; neighbours of one look that are small become
    // one baked draw whose parts keep the order, so the blending comes out the same.
    auto write = first;
    for (auto b = first; b < out.meshBatches.size();) {
        auto end = b + 1;
        while (_baking && end < out.meshBatches.size() && Bakeable(out.meshBatches[b]) &&
               Bakeable(out.meshBatches[end]) && out.meshBatches[end].texture == out.meshBatches[b].texture)
            ++end;
        if (end - b == 1) {
            out.meshBatches[write++] = out.meshBatches[b];
        } else {
            CompiledFrame::MeshBatch baked = out.meshBatches[b];
            baked.mesh = {};
            baked.trianglesPerInstance = 0;
            baked.instanceCount = 0;
            baked.parts.first = static_cast<uint32_t>(out.meshParts.size());
            for (auto k = b; k < end; ++k) {
                const auto& raw = out.meshBatches[k];
                out.meshParts.push_back(
                    {raw.mesh, raw.firstInstance, raw.instanceCount, raw.trianglesPerInstance});
                baked.instanceCount += raw.instanceCount;
                baked.lit = baked.lit || raw.lit;
            }
            baked.parts.count = end - b;
            out.meshBatches[write++] = baked;
        }
        b = end;
    }
    out.meshBatches.resize(write);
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
            if (out.instances[i].emission[3] != 0) continue; // unlit in a baked batch: casts nothing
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
