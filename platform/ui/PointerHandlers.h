#pragma once
// Interfaces a component implements to hear pointer presses and releases on its UI element.
#include "platform/engine/Vector2.h"

namespace kw {

struct PointerEventData {
    int pointerId = 0;
    Vector2 position; // screen points, bottom-left origin
    // The system took the touch away (a gesture, a call): a release that must not click.
    bool canceled = false;
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

} // namespace kw
