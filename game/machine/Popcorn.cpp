/*
 * Passes a piece's look through to its mesh renderer, looked up on each call, so no copy here can
 * go stale.
 */
#include "game/machine/Popcorn.h"

#include "platform/engine/Transform.h"
#include "platform/render/MeshRenderer.h"

namespace game {

// Must run before anything scales the piece, or the altered scale would become its rest scale.
void Popcorn::Awake() {
    _restScale = transform()->localScale();
}

kw::MeshRenderer* Popcorn::Renderer() const {
    return GetComponent<kw::MeshRenderer>();
}

kw::Color Popcorn::Mat() const {
    const kw::MeshRenderer* r = Renderer();
    return r ? r->color : kw::Color::Clear();
}

void Popcorn::SetMat(kw::Color mat) {
    if (kw::MeshRenderer* r = Renderer()) r->SetColor(mat);
}

std::string Popcorn::Mesh() const {
    const kw::MeshRenderer* r = Renderer();
    return r ? r->mesh : std::string();
}

void Popcorn::SetMesh(const std::string& mesh) {
    if (kw::MeshRenderer* r = Renderer()) r->mesh = mesh;
}

} // namespace game
