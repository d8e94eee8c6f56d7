#pragma once
// Small helpers the controller's concern files share for HUD widgets: child lookups by index, showing and
// hiding through weak references, and sliding a widget along its parent's x axis.
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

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

// A widget's x in its parent: the anchored position of a UI element, else the local position.
inline float LocalX(const kw::GameObject* go) {
    if (!go) return 0;
    if (auto* rt = go->GetComponent<kw::RectTransform>()) return rt->anchoredPosition.x;
    return go->transform()->localPosition().x;
}

inline void SetLocalX(kw::GameObject* go, float x) {
    if (!go) return;
    if (auto* rt = go->GetComponent<kw::RectTransform>()) {
        rt->anchoredPosition.x = x;
        return;
    }
    kw::Vector3 p = go->transform()->localPosition();
    p.x = x;
    go->transform()->SetLocalPosition(p);
}

// Slides go to local x over duration seconds at an even speed; the tween ends with the widget.
inline void SlideX(kw::GameObject* go, float x, float duration) {
    if (!go) return;
    kw::Ref<kw::GameObject> ref(go);
    kw::Tweens::DOFloat(
        go->transform(), [ref] { return LocalX(ref.Get()); }, [ref](float v) { SetLocalX(ref.Get(), v); }, x,
        duration)
        .SetEase(kw::Ease::Linear);
}

} // namespace game::hud
