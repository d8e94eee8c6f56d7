#pragma once
// A node of the scene tree: name, tag, layer, active flag, a transform and its components.
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace kw {

class Component;
class Transform;
class Scene;

// Defined with Component; lets the templates below stay independent of the include order.
bool IsDestroyingComponent(const Component* c);
// Records which event functions the component's concrete type overrides (see ComponentEvent).
void StampComponentEvents(Component* c, unsigned mask);
template <class T> constexpr unsigned ComponentEventsOf();
// Goes up whenever any object gains or loses a component, so a cached list of components knows it is stale.
uint64_t ComponentSetVersion();

class GameObject : public Object {
public:
    explicit GameObject(std::string name, Scene* scene);
    ~GameObject() override;

    Transform* transform() const { return _transform; }
    Scene* scene() const { return _scene; }

    const std::string& tag() const { return _tag; }
    void SetTag(std::string t) { _tag = std::move(t); }
    bool CompareTag(const std::string& t) const { return _tag == t; }
    int layer = 0;

    bool activeSelf() const { return _activeSelf; }
    // Kept up to date by SetActive and re-parenting, so per-frame checks cost a read.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        StampComponentEvents(raw, ComponentEventsOf<T>());
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    // Remembers its last few answers (a miss too) until the object's components change, so a lookup
    // made every frame costs a few compares instead of a cast per component.
    template <class T> T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : _lookups)
            if (l.type == type) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : _components)
            if (auto p = dynamic_cast<T*>(c.get()); p && !IsDestroyingComponent(c.get())) {
                found = p;
                break;
            }
        _lookups[_nextLookup] = {type, found};
        _nextLookup = uint8_t((_nextLookup + 1) % _lookups.size());
        return found;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto p = dynamic_cast<T*>(c.get()); p && !IsDestroyingComponent(c.get())) out.push_back(p);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same into the caller's buffer (cleared first), so a lookup every frame allocates nothing once the
    // buffer has room.
    template <class T> void GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    std::string Path() const;
    int ChildCount() const;
    GameObject* ChildObject(int index) const;

    // Creation defers Awake until the whole tree of a template is built and its references set.
    bool pendingAwake() const { return _pendingAwake; }

private:
    friend class Scene;
    friend class Transform;
    Component* Attach(std::unique_ptr<Component> c);
    void RemoveDestroyedComponents();
    template <class T> void AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const;
    // Delivers Awake/OnEnable or OnDisable to this object and every descendant whose state changed.
    void PropagateActive(bool nowActive);
    // Recomputes the cached flag of this object and its subtree from the parent's; true if ours changed.
    bool RefreshActiveInHierarchy();

    // Called whenever a component comes, goes or starts being destroyed.
    void ForgetLookups() const {
        _lookups = {};
        _nextLookup = 0;
    }
    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr;
    };

    Scene* _scene;
    Transform* _transform = nullptr;
    mutable std::array<Lookup, 8> _lookups{};
    mutable uint8_t _nextLookup = 0;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _pendingAwake = false;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
        if (T* c = GetComponent<T>()) return c;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (T* c = ChildObject(i)->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}
template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    GetComponentsInChildren(includeInactive, out);
    return out;
}

template <class T>
void GameObject::GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
    out.clear();
    AppendComponentsInChildren(includeInactive, out);
}

template <class T>
void GameObject::AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (includeInactive || activeInHierarchy())
        for (auto& c : _components)
            if (auto p = dynamic_cast<T*>(c.get()); p && !IsDestroyingComponent(c.get())) out.push_back(p);
    for (int i = 0, n = ChildCount(); i < n; ++i)
        ChildObject(i)->AppendComponentsInChildren(includeInactive, out);
}

} // namespace kw

#include "platform/engine/Transform.h"
