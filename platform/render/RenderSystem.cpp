/*
 * Builds one frame from the live components and passes it to the renderer. Render sorts the active
 * cameras, fills a view for each with meshes, lines and particles, copies the main light, and then
 * lets the contributors add their part. Mesh handles are cached by name and belong to the current
 * renderer, so SetRenderer empties the cache. MeshGeometry uses the same builder as Mesh, which
 * keeps collider shapes in step with the drawn ones.
 */
#include "platform/render/RenderSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>

namespace kw {

namespace {
// Popcorn has a fixed seed, so repeated builds give the same shape for drawing and for colliders.
// The "_Pressed" suffix is eight characters long and something must precede it: "Gem_Pressed"
// passes "Gem" on to PressedPiece.
bool BuildMesh(const std::string& name, MeshData& out) {
    if (name == "Box" || name == "Cube")
        out = MeshFactory::Box();
    else if (name == "Sphere")
        out = MeshFactory::Sphere();
    else if (name == "Cylinder")
        out = MeshFactory::Cylinder();
    else if (name == "Capsule")
        out = MeshFactory::Capsule();
    else if (name == "Plane")
        out = MeshFactory::Plane();
    else if (name == "Quad")
        out = MeshFactory::Quad();
    else if (name == "Popcorn")
        out = MeshFactory::Popcorn(7);
    else if (name == "Gem")
        out = MeshFactory::Gem();
    else if (name == "Coin")
        out = MeshFactory::Coin();
    else if (name == "Ball")
        out = MeshFactory::Ball();
    else if (name.size() > 8 && name.ends_with("_Pressed"))
        return MeshFactory::PressedPiece(name.substr(0, name.size() - 8), out);
    else
        return false;
    return true;
}
} // namespace

RenderSystem& RenderSystem::Instance() {
    return Engine::Get().Subsystem<RenderSystem>([](Engine&) { return std::make_unique<RenderSystem>(); });
}

MeshHandle RenderSystem::Mesh(const std::string& name) {
    if (auto it = _meshes.find(name); it != _meshes.end()) return it->second;
    MeshData data;
    MeshHandle h;
    if (!BuildMesh(name, data))
        Log::Error("Render", "unknown mesh \"" + name + "\"");
    else if (_renderer)
        h = _renderer->CreateMesh(data);
    // Invalid handles are cached too, so an unknown name is logged once and not on every frame. A
    // name asked for while there is no renderer also stays invalid until SetRenderer clears the
    // map.
    _meshes[name] = h;
    return h;
}

bool RenderSystem::MeshGeometry(const std::string& name, std::vector<Vector3>& vertices,
                                std::vector<uint32_t>& indices) {
    // Needs no renderer and caches nothing: each call builds the mesh anew. For an unknown name
    // the caller's vectors stay unchanged.
    MeshData data;
    if (!BuildMesh(name, data)) return false;
    vertices = data.positions;
    indices = data.indices;
    return true;
}

void RenderSystem::Render(int width, int height) {
    if (!_renderer) return;
    // The frame is rebuilt in place so its vectors keep their capacity from frame to frame.
    _frame.width = width;
    _frame.height = height;
    _frame.overlay.clear();
    // Kept between frames; an insertion sort keeps equal depths in order and needs no buffer.
    std::vector<Camera*>& cams = _frameCameras;
    cams.clear();
    for (Camera* c : Camera::AllCameras())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    // Depths 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. The strict comparison is what stops equal
    // depths from swapping.
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t k = i; k > 0 && cams[k]->depth < cams[k - 1]->depth; --k) std::swap(cams[k], cams[k - 1]);
    _frame.cameras.resize(cams.size());
    for (size_t i = 0; i < cams.size(); ++i) {
        CameraView& v = _frame.cameras[i];
        // Assigning the result of View() replaces the whole camera view, including its vectors.
        // They are moved out first, cleared with their capacity intact, and put back once filled.
        auto meshes = std::move(v.meshes);
        auto lines = std::move(v.lines);
        auto particles = std::move(v.particles);
        auto quads = std::move(v.worldQuads);
        v = cams[i]->View();
        meshes.clear();
        lines.clear();
        particles.clear();
        quads.clear();
        unsigned mask = cams[i]->cullingMask;
        for (MeshRenderer* r : MeshRenderer::All()) {
            GameObject* go = r->gameObject();
            // Each layer is one bit of the mask: a mask of 33 shows layers 0 and 5. The & 31 keeps
            // the shift within the 32 bits.
            if (!(mask & (1u << (go->layer & 31)))) continue;
            MeshHandle h = Mesh(r->mesh);
            if (!h) continue;
            meshes.push_back(MeshDrawItem{h, r->material(), r->transform()->localToWorldMatrix()});
        }
        for (LineRenderer* l : LineRenderer::All()) {
            // A line needs two points to have a segment.
            if (l->positions.size() < 2 || !(mask & (1u << (l->gameObject()->layer & 31)))) continue;
            LineItem item;
            item.color = l->color;
            item.width = l->width;
            for (auto& p : l->positions)
                item.points.push_back(l->useWorldSpace ? p : l->transform()->TransformPoint(p));
            lines.push_back(std::move(item));
        }
        for (ParticleSystem* ps : ParticleSystem::All()) {
            if (ps->Particles().empty()) continue;
            ParticleBurst burst;
            for (auto& p : ps->Particles()) {
                // Alpha falls linearly with age: at 0.15 of a 0.6 second lifetime, 0.75 of it is
                // left. The fade is applied to a copy, so the particle keeps its starting colour
                // and the factor does not build up over frames.
                float life = 1.0f - p.age / p.lifetime;
                Color c = p.color;
                c.a *= life;
                burst.points.push_back({p.position, p.size, c});
            }
            particles.push_back(std::move(burst));
        }
        v.meshes = std::move(meshes);
        v.lines = std::move(lines);
        v.particles = std::move(particles);
        v.worldQuads = std::move(quads);
    }
    if (Light* l = Light::Main()) {
        _frame.light.direction = l->transform()->forward();
        _frame.light.color = l->color;
        _frame.light.intensity = l->intensity;
        _frame.light.skyAmbient = l->skyAmbient;
        _frame.light.groundAmbient = l->groundAmbient;
        _frame.light.shadows = l->shadows;
        _frame.light.shadowStrength = l->shadowStrength;
        _frame.light.shadowDistance = l->shadowDistance;
    }
    // Must follow the copy above, which would turn shadows back on. Only the frame is changed, so
    // the scene's own setting survives.
    if (!_shadowsAllowed) _frame.light.shadows = false;
    // Contributors run last, in the order they were added, when FrameCameras matches the camera
    // views index by index. The overlay and world quads were cleared above, so they have to be
    // added again for each frame.
    for (auto& fn : _contributors)
        fn(_frame);
    _renderer->Render(_frame);
}

} // namespace kw
