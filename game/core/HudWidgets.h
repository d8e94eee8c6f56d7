#pragma once
// Small helpers the controller's concern files share for HUD widgets: child lookups by index, showing and
// hiding through weak references, and sliding a widget along its parent's x axis.
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"

namespace game::hud {

template <class T> T* ChildComponent(kw::Transform* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return parent->GetChild(index)->gameObject()->GetComponent<T>();
}

template <class T> T* ChildComponent(const kw::Component* parent, int index) {
    return parent ? ChildComponent<T>(parent->transform(), index) : nullptr;
}

template <class T> T* ChildComponent(const kw::GameObject* parent, int index) {
    return parent ? ChildComponent<T>(parent->transform(), index) : nullptr;
}

inline kw::GameObject* Child(const kw::Component* parent, int index) {
    if (!parent || index < 0 || index >= parent->transform()->childCount()) return nullptr;
    return parent->transform()->GetChild(index)->gameObject();
}

inline void SetActive(kw::GameObject* go, bool active) {
    if (go && go->activeSelf() != active) go->SetActive(active);
}

template <class T> void SetActive(const kw::Ref<T>& ref, bool active) {
    if (T* target = ref.Get()) {
        if constexpr (std::is_same_v<T, kw::GameObject>)
            SetActive(target, active);
        else
            SetActive(target->gameObject(), active);
    }
}

// A widget's x in its parent (for a UI element, its anchored x).
inline float LocalX(const kw::GameObject* go) {
    return go ? go->transform()->localPosition().x : 0;
}

// Slides go to local x over duration seconds at an even speed; the tween ends with the widget.
inline void SlideX(kw::GameObject* go, float x, float duration) {
    if (go) kw::Tweens::DOLocalMoveAxis(go->transform(), 0, x, duration).SetEase(kw::Ease::Linear);
}

} // namespace game::hud
