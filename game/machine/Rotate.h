#pragma once
// The publisher's turntable: spins its object about its own Y axis at 30 degrees a second.
#include "platform/engine/Component.h"

namespace Quillfen {

class Rotate : public kw::Component {
  public:
    static constexpr float DEGREES_PER_SECOND = 30;

    const char* TypeName() const override { return "Quillfen.Rotate"; }

    void Update() override;
};

} // namespace Quillfen
