/*
 * Holds enabled lights, unowned, in enabling order; the main light is the earliest still enabled,
 * or null.
 */
#include "platform/render/Light.h"

#include <vector>

namespace kw {

namespace {
std::vector<Light*> g_lights;
}

void Light::OnEnable() {
    g_lights.push_back(this);
}
void Light::OnDisable() {
    std::erase(g_lights, this);
}
Light* Light::Main() {
    return g_lights.empty() ? nullptr : g_lights.front();
}

} // namespace kw
