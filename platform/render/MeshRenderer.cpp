#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <string_view>

namespace kw {

namespace {
std::vector<MeshRenderer*> g_all;
size_t g_made = 0;

struct Shine {
    float specular, glossiness;
};

// Metal coins and cut gems glint, balls have a plastic gloss, popcorn a soft sheen; glass spreads the sun
// into a broad sheen across the pane; painted boards and parts stay nearly matt.
Shine DefaultShine(std::string_view mesh, bool transparent) {
    // A pressed piece keeps the shine of what it was pressed from.
    if (mesh.ends_with("_Pressed")) mesh.remove_suffix(8);
    if (transparent) return {0.4f, 0.35f};
    if (mesh == "Coin") return {0.9f, 0.7f};
    if (mesh == "Gem") return {1.0f, 0.8f};
    if (mesh == "Ball") return {0.6f, 0.65f};
    if (mesh == "Popcorn") return {0.3f, 0.35f};
    return {0.2f, 0.25f};
}
} // namespace

// Every renderer made may be enabled at once: the list grows when they are made (a pool filling), not when
// a pooled piece is launched.
MeshRenderer::MeshRenderer() {
    if (++g_made > g_all.capacity()) g_all.reserve(2 * g_made);
}

MeshRenderer::~MeshRenderer() {
    --g_made;
}

Material MeshRenderer::material() const {
    Material m;
    m.baseColor = color;
    m.lit = lit;
    m.transparent = transparent || color.a < 0.999f;
    m.emission = emission;
    const Shine shine = DefaultShine(mesh, m.transparent);
    m.specular = specular >= 0 ? specular : shine.specular;
    m.glossiness = glossiness >= 0 ? std::min(glossiness, 1.0f) : shine.glossiness;
    return m;
}

// Swap-remove keeps enabling and disabling pooled pieces O(1).
void MeshRenderer::OnEnable() {
    _slot = g_all.size();
    g_all.push_back(this);
}

void MeshRenderer::OnDisable() {
    if (_slot < g_all.size() && g_all[_slot] == this) {
        g_all[_slot] = g_all.back();
        g_all[_slot]->_slot = _slot;
        g_all.pop_back();
    }
}

const std::vector<MeshRenderer*>& MeshRenderer::All() {
    return g_all;
}

} // namespace kw
