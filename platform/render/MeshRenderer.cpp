#include "platform/render/MeshRenderer.h"

namespace kw {

namespace {
std::vector<MeshRenderer*> g_all;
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
