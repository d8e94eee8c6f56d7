#pragma once
// Fades and gates a whole UI subtree: alpha multiplies every graphic under it; interactable and
// blocksRaycasts gate its buttons.
#include "platform/engine/Component.h"

namespace kw {

class CanvasGroup : public Component {
public:
    const char* TypeName() const override { return "CanvasGroup"; }
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace kw
