/*
 * Registers the rendering components under their type names and ties field names to member
 * pointers, so code that holds only names can reach the members. It has to run before anything
 * looks these types up in the registry.
 */
#include "platform/render/RenderTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace kw {

// The strings are separate from the C++ names: renaming a member does not change its registered
// name, while editing a string changes the name that users of the registry must give.
void RegisterRenderTypes() {
    ComponentRegistry::Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("cullingMask", &Camera::cullingMask);
    // A negative specular or glossiness selects the mesh's own shine in material(). The list slot
    // is runtime state and is not registered.
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("color", &MeshRenderer::color)
        .Field("lit", &MeshRenderer::lit)
        .Field("transparent", &MeshRenderer::transparent)
        .Field("emission", &MeshRenderer::emission)
        .Field("specular", &MeshRenderer::specular)
        .Field("glossiness", &MeshRenderer::glossiness);
    // Direction is not a field, because RenderSystem takes it from the light's transform.
    ComponentRegistry::Register<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("skyAmbient", &Light::skyAmbient)
        .Field("groundAmbient", &Light::groundAmbient)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowDistance", &Light::shadowDistance);
    // useWorldSpace decides how positions are read: as world points, or as local points that
    // follow the object's transform.
    ComponentRegistry::Register<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("width", &LineRenderer::width)
        .Field("color", &LineRenderer::color);
    // The start values affect particles emitted later, whereas gravity is read on each Update and
    // so also acts on those already flying.
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("maxParticles", &ParticleSystem::maxParticles);
}

} // namespace kw
