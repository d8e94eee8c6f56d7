#pragma once
// The scene's directional light: it shines along its transform's forward axis.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace kw {

class Light : public Component {
  public:
    const char* TypeName() const override { return "Light"; }
    Color color = Color::White();
    float intensity = 1.0f;
    Color skyAmbient{0.45f, 0.48f, 0.55f};
    Color groundAmbient{0.25f, 0.22f, 0.2f};
    bool shadows = true;          // off for slow machines
    float shadowStrength = 0.5f;  // share of the sunlight a shadow takes away
    float shadowDistance = 30.0f; // how far in front of the camera shadows reach
    void OnEnable() override;
    void OnDisable() override;
    static Light* Main();
};

} // namespace kw
