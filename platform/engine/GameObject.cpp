#include "platform/engine/GameObject.h"

#include "platform/engine/Component.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace kw {

namespace {
uint64_t g_componentSetVersion = 0;
}

uint64_t ComponentSetVersion() { return g_componentSetVersion; }

GameObject::GameObject(std::string name, Scene* scene) : _scene(scene) {
    _name = std::move(name);
    auto t = std::make_unique<Transform>();
    _transform = t.get();
    StampComponentEvents(_transform, ComponentEventsOf<Transform>());
    Attach(std::move(t));
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->parent())
        if (!t->gameObject()->_activeSelf) return false;
    return true;
}

int GameObject::ChildCount() const { return _transform->childCount(); }
GameObject* GameObject::ChildObject(int index) const { return _transform->GetChild(index)->gameObject(); }

std::string GameObject::Path() const {
    std::string p = _name;
    for (const Transform* t = _transform->parent(); t; t = t->parent()) p = t->gameObject()->Name() + "/" + p;
    return p;
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    _components.push_back(std::move(c));
    ++g_componentSetVersion;
    if (!_pendingAwake && activeInHierarchy() && _scene) _scene->DeliverActivation(raw);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    bool was = activeInHierarchy();
    _activeSelf = value;
    bool now = activeInHierarchy();
    if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
    if (_pendingAwake || !_scene) return;
    if (nowActive) {
        for (size_t i = 0; i < _components.size(); ++i) {
            if (!activeInHierarchy()) return; // an Awake deactivated us again
            _scene->DeliverActivation(_components[i].get());
        }
    } else {
        for (size_t i = 0; i < _components.size(); ++i) _scene->DeliverDeactivation(_components[i].get());
        _scene->Routines().StopAllOfObject(this);
    }
    // Children copy: an event handler may re-parent.
    std::vector<Transform*> kids = _transform->Children();
    for (Transform* k : kids)
        if (k->gameObject()->_activeSelf && k->parent() == _transform) k->gameObject()->PropagateActive(nowActive);
}

void GameObject::RemoveDestroyedComponents() {
    if (std::erase_if(_components, [](const std::unique_ptr<Component>& c) { return c->IsDestroying(); }) > 0)
        ++g_componentSetVersion;
}

} // namespace kw
