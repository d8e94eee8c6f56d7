#pragma once
// A pressable UI element: a press and release over it raises onClick while it is interactable.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UIEvent.h"

namespace kw::UI {

class Graphic;

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    const char* TypeName() const override { return "Button"; }
    bool interactable = true;
    Ref<Graphic> targetGraphic; // tinted by state; the object's own graphic when unset or destroyed
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UIEvent<> onClick;

    bool IsInteractable() const;
    bool pressed() const { return _pressedBy >= 0; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    // The tint the target graphic gets this frame.
    Color StateTint() const;

private:
    int _pressedBy = -1;
};

} // namespace kw::UI
