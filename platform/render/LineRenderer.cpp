/*
 * Lists enabled line renderers without owning them.
 */
#include "platform/render/LineRenderer.h"

namespace kw {

namespace {
std::vector<LineRenderer*> g_lines;
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < int(positions.size())) positions[size_t(index)] = p;
}
void LineRenderer::OnEnable() {
    g_lines.push_back(this);
}
void LineRenderer::OnDisable() {
    std::erase(g_lines, this);
}
// This is the live list: enabling or disabling a line while looping over it invalidates the
// iterators.
const std::vector<LineRenderer*>& LineRenderer::All() {
    return g_lines;
}

} // namespace kw
