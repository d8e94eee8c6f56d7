#pragma once
// An on/off switch: a click flips isOn, shows or hides its check graphic and raises onValueChanged.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UIEvent.h"

namespace kw::UI {

class Toggle : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    const char* TypeName() const override { return "Toggle"; }
    bool interactable = true;
    Ref<GameObject> graphic; // the check mark, active while on
    UIEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    // Changes the state without raising onValueChanged (restoring a saved switch).
    void SetIsOnWithoutNotify(bool on);
    bool initialIsOn = true;

    void Awake() override { SetIsOnWithoutNotify(initialIsOn); }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

private:
    bool _isOn = true;
    int _pressedBy = -1;
};

} // namespace kw::UI
