#pragma once
// Clips everything under its object to its own rectangle (a scrolling list, a gauge's filling bar, a
// panel that slides out of a window). Nested masks clip to where they overlap. Clipping is done on the
// quads' geometry, so masked elements still batch with the rest of the UI.
#include "platform/engine/Component.h"

namespace kw::UI {

class Mask : public Component {
  public:
    const char* TypeName() const override { return "Mask"; }
    // Whether the mask's own graphic is drawn.
    bool showMaskGraphic = true;
};

} // namespace kw::UI
