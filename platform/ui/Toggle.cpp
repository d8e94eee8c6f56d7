/*
 * Turns presses into clicks: a press remembers its pointer, and only that pointer's release over
 * the element flips the state and notifies listeners.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/UISystem.h"

namespace kw::UI {

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    if (GameObject* g = graphic.Get()) g->SetActive(on);
}

void Toggle::SetIsOn(bool on) {
    if (on == _isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::OnPointerDown(const PointerEventData& e) {
    if (interactable && isActiveAndEnabled()) _pressedBy = e.pointerId;
}

void Toggle::OnPointerUp(const PointerEventData& e) {
    if (_pressedBy != e.pointerId) return;
    // Cleared before the remaining checks, so a canceled release or one outside the element also
    // ends the press.
    _pressedBy = -1;
    if (!e.canceled && interactable && isActiveAndEnabled() && UISystem::Instance().IsOver(*this, e.position))
        SetIsOn(!_isOn);
}

} // namespace kw::UI
