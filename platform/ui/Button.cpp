/*
 * Remembers which pointer pressed the button and raises onClick when that same pointer is released
 * over it. The id is held from press to release, -1 meaning none, and also drives the tint.
 */
#include "platform/ui/Button.h"

#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace kw::UI {

bool Button::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Starts at the button's own object; one non-interactable group anywhere above disables it.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

void Button::OnPointerDown(const PointerEventData& e) {
    if (IsInteractable()) _pressedBy = e.pointerId;
}

void Button::OnPointerUp(const PointerEventData& e) {
    if (_pressedBy != e.pointerId) return;
    // Cleared before onClick, so handlers see the button unpressed.
    _pressedBy = -1;
    // A click needs the release over the same button, like a finger lifted on it.
    if (!e.canceled && IsInteractable() && UISystem::Instance().IsOver(*this, e.position)) onClick.Invoke();
}

Color Button::StateTint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed() ? pressedColor : normalColor;
}

} // namespace kw::UI
