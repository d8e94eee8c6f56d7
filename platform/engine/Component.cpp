/*
 * Answers a component's queries through its game object and passes routine calls and enable
 * changes on to that object's scene. A component can exist before it is attached, so the routine
 * calls and SetEnabled check for an object and a scene first.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace kw {

Component::~Component() = default;

bool IsDestroyingComponent(const Component* c) { return c->IsDestroying(); }
void StampComponentEvents(Component* c, unsigned mask) { c->_events = mask; }

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }
// Unlike transform(), the tag calls need an attached component.
const std::string& Component::tag() const { return _gameObject->tag(); }
bool Component::CompareTag(const std::string& t) const { return _gameObject->CompareTag(t); }

bool Component::isActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->activeInHierarchy(); }

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // The flag is already stored here, so a change made before Awake or on an inactive object is
    // kept, but no activation is delivered for it now.
    if (!_gameObject || !_gameObject->scene() || !_awoken || !_gameObject->activeInHierarchy()) return;
    if (value)
        _gameObject->scene()->DeliverActivation(this);
    else
        _gameObject->scene()->DeliverDeactivation(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!_gameObject || !_gameObject->scene()) {
        Log::Error("Routine", "a routine cannot start: the component is not on an object of a scene", Path());
        return {};
    }
    // Only the object's state counts: a disabled component on an active object can still start a
    // routine.
    if (!_gameObject->activeInHierarchy()) {
        Log::Error("Routine", "a routine cannot start on '" + _gameObject->Path() + "': the object is inactive", Path());
        return {};
    }
    return _gameObject->scene()->Routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (_gameObject && _gameObject->scene()) _gameObject->scene()->Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (_gameObject && _gameObject->scene()) _gameObject->scene()->Routines().StopAll(this);
}

// Works while detached too, giving for example "?:Spawner".
std::string Component::Path() const { return (_gameObject ? _gameObject->Path() : std::string("?")) + ":" + TypeName(); }

} // namespace kw
