#include "platform/render/MeshRenderer.h"

namespace kw {

namespace {
std::vector<MeshRenderer*> g_all;
size_t g_made = 0;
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
