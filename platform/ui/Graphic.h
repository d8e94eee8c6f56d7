#pragma once
// Base of the drawn UI elements: a colour and whether pointer hits stop at it.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace kw::UI {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    void SetColor(Color c) { color = c; }
};

} // namespace kw::UI
