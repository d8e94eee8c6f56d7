/*
 * Holds an object's components and carries its on/off state down the transform tree. A switch
 * takes two passes: the flags of the affected subtree are settled first, then events go out
 * through the scene, an object's own components before its children, so a handler already sees the
 * new state below it. Adding or removing components moves one counter shared by all objects and
 * drops the object's lookups.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace kw {

namespace {
// One buffer per depth of the propagation, kept between calls, so activating a pooled object allocates
// nothing once the buffers have grown.
std::vector<std::vector<Transform*>> g_childBuffers;
size_t g_childDepth = 0;
uint64_t g_componentSetVersion = 0;
} // namespace

uint64_t ComponentSetVersion() { return g_componentSetVersion; }

GameObject::GameObject(std::string name, Scene* scene) : _scene(scene) {
    _name = std::move(name);
    auto t = std::make_unique<Transform>();
    _transform = t.get();
    // Stamped before Attach, which may deliver activation events at once.
    StampComponentEvents(_transform, ComponentEventsOf<Transform>());
    Attach(std::move(t));
}

GameObject::~GameObject() = default;

// Stops where the result does not change: under a parent being switched on, a child with
// _activeSelf false stays false, so nothing beneath it is visited.
bool GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = _transform->parent();
    const bool now = _activeSelf && (!parent || parent->gameObject()->_activeInHierarchy);
    if (now == _activeInHierarchy) return false;
    _activeInHierarchy = now;
    for (Transform* k : _transform->Children()) k->gameObject()->RefreshActiveInHierarchy();
    return true;
}

int GameObject::ChildCount() const { return _transform->childCount(); }
GameObject* GameObject::ChildObject(int index) const { return _transform->GetChild(index)->gameObject(); }

std::string GameObject::Path() const {
    std::string p = _name;
    // Built from the leaf up: "C", then "B/C", then "A/B/C".
    for (const Transform* t = _transform->parent(); t; t = t->parent()) p = t->gameObject()->Name() + "/" + p;
    return p;
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    _components.push_back(std::move(c));
    ++g_componentSetVersion;
    ForgetLookups();
    // Comes last, so a handler run from here finds the component already owned and linked to its
    // object.
    if (!_pendingAwake && activeInHierarchy() && _scene) _scene->DeliverActivation(raw);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    // Under an inactive parent only _activeSelf changes, and no events are sent.
    if (RefreshActiveInHierarchy()) PropagateActive(_activeInHierarchy);
}

void GameObject::PropagateActive(bool nowActive) {
    if (_pendingAwake || !_scene) return;
    if (nowActive) {
        // Indexed with the size read each time, since a handler may attach components and
        // reallocate the list.
        for (size_t i = 0; i < _components.size(); ++i) {
            if (!activeInHierarchy()) return; // an Awake deactivated us again
            _scene->DeliverActivation(_components[i].get());
        }
    } else {
        for (size_t i = 0; i < _components.size(); ++i) {
            if (activeInHierarchy()) return; // an OnDisable activated us again
            _scene->DeliverDeactivation(_components[i].get());
        }
        _scene->Routines().StopAllOfObject(this);
    }
    if (_transform->childCount() == 0) return;
    // A copy of the children: an event handler may re-parent.
    if (g_childBuffers.size() <= g_childDepth) g_childBuffers.resize(g_childDepth + 1);
    const size_t depth = g_childDepth++;
    g_childBuffers[depth].assign(_transform->Children().begin(), _transform->Children().end());
    // Indexed each time: a nested propagation may grow the outer vector and move this buffer.
    for (size_t i = 0; i < g_childBuffers[depth].size(); ++i) {
        Transform* k = g_childBuffers[depth][i];
        // Skips a child that is itself switched off, or that a handler has moved to another parent
        // since the copy.
        if (k->gameObject()->_activeSelf && k->parent() == _transform) k->gameObject()->PropagateActive(nowActive);
    }
    --g_childDepth;
}

void GameObject::RemoveDestroyedComponents() {
    const auto destroying = [](const std::unique_ptr<Component>& c) { return c->IsDestroying(); };
    // The version moves only when something was really erased.
    if (std::erase_if(_components, destroying) > 0) {
        ++g_componentSetVersion;
        ForgetLookups();
    }
}

} // namespace kw
