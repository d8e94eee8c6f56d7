#pragma once
// Behaviour attached to a game object; the scene calls its event functions in the documented order.
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineScheduler.h"

#include <string>
#include <type_traits>

namespace kw {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Event functions a component type may override. The scene's update passes and the physics event delivery
// visit only components whose type overrides the function, so an empty default costs nothing per frame.
enum class ComponentEvent : unsigned {
    FixedUpdate = 1u << 0,
    Update = 1u << 1,
    LateUpdate = 1u << 2,
    TriggerEnter = 1u << 3,
    TriggerStay = 1u << 4,
    TriggerExit = 1u << 5,
    CollisionEnter = 1u << 6,
    CollisionStay = 1u << 7,
    CollisionExit = 1u << 8,
};
constexpr unsigned ALL_COMPONENT_EVENTS = (1u << 9) - 1;
constexpr unsigned TRIGGER_EVENTS = (1u << 3) | (1u << 4) | (1u << 5);
constexpr unsigned COLLISION_EVENTS = (1u << 6) | (1u << 7) | (1u << 8);

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // "Root/Child/Name:Type", for set-up errors and logs.
    std::string Path() const;
    // The component's type name as registered for documents ("Transform", "Spawner", ...).
    virtual const char* TypeName() const { return "Component"; }

    // Event functions; all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Which event functions this component's type overrides. A component attached through a base pointer
    // whose type is unknown counts as handling everything.
    bool Handles(ComponentEvent e) const { return (_events & unsigned(e)) != 0; }
    unsigned eventMask() const { return _events; }

    // Lifecycle bookkeeping, driven by GameObject and Scene.
    bool awoken() const { return _awoken; }
    bool started() const { return _started; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    friend void StampComponentEvents(Component* c, unsigned mask);
    GameObject* _gameObject = nullptr;
    unsigned _events = ALL_COMPONENT_EVENTS;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableDelivered = false;
    // Place in the scene's FixedUpdate, Update and LateUpdate lists while enabled, or -1.
    int _phaseSlot[3] = {-1, -1, -1};
};

} // namespace kw

#include "platform/engine/GameObject.h"

namespace kw {

// True unless T's member has exactly Component's signature type, i.e. T (or a base between) overrides it.
// An override that is not accessible from here counts as overriding, which errs on the safe side.
#define KW_OVERRIDES_EVENT(T, fn, ...)                                                                       \
    (!requires { requires std::is_same_v<decltype(&T::fn), void (Component::*)(__VA_ARGS__)>; })

template <class T> constexpr unsigned ComponentEventsOf() {
    static_assert(std::is_base_of_v<Component, T>);
    unsigned m = 0;
    if constexpr (KW_OVERRIDES_EVENT(T, FixedUpdate)) m |= unsigned(ComponentEvent::FixedUpdate);
    if constexpr (KW_OVERRIDES_EVENT(T, Update)) m |= unsigned(ComponentEvent::Update);
    if constexpr (KW_OVERRIDES_EVENT(T, LateUpdate)) m |= unsigned(ComponentEvent::LateUpdate);
    if constexpr (KW_OVERRIDES_EVENT(T, OnTriggerEnter, Collider*))
        m |= unsigned(ComponentEvent::TriggerEnter);
    if constexpr (KW_OVERRIDES_EVENT(T, OnTriggerStay, Collider*)) m |= unsigned(ComponentEvent::TriggerStay);
    if constexpr (KW_OVERRIDES_EVENT(T, OnTriggerExit, Collider*)) m |= unsigned(ComponentEvent::TriggerExit);
    if constexpr (KW_OVERRIDES_EVENT(T, OnCollisionEnter, const Collision&))
        m |= unsigned(ComponentEvent::CollisionEnter);
    if constexpr (KW_OVERRIDES_EVENT(T, OnCollisionStay, const Collision&))
        m |= unsigned(ComponentEvent::CollisionStay);
    if constexpr (KW_OVERRIDES_EVENT(T, OnCollisionExit, const Collision&))
        m |= unsigned(ComponentEvent::CollisionExit);
    return m;
}
#undef KW_OVERRIDES_EVENT

template <class T> T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
} // namespace kw
