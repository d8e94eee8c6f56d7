#pragma once
// Buttons that change the ad stand-ins' made-up network while the game runs: always fill, always fail,
// failing shows on and off, and when a rewarded ad pays. A line under them says how the network behaves.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/standins/AdNetworkSimulation.h"
#include "platform/ui/Text.h"

#include <memory>

namespace kw {

class AdMediationStandIn;
class AudioAdStandIn;

class AdNetworkControls : public Component {
  public:
    const char* TypeName() const override { return "AdNetworkControls"; }

    // Its child buttons are named "Network_Fill", "Network_Fail", "Network_DisplayFailure",
    // "Network_RewardTiming".
    Ref<GameObject> _buttons;
    Ref<UI::Text> _status;

    void Awake() override;
    void Start() override;

    void Fill();
    void Fail();
    void ToggleDisplayFailure();
    void NextRewardTiming();

    // The stand-ins these controls change, handed over by the executable that made them; null for none.
    static void Use(std::shared_ptr<AdMediationStandIn> mediation, std::shared_ptr<AudioAdStandIn> audio);
    // What the stand-ins do now; the defaults when none is in use.
    static AdNetworkSimulation Current();
    // Gives both ad stand-ins the same behaviour.
    static void Apply(const AdNetworkSimulation& simulation);
    static std::string Describe(const AdNetworkSimulation& simulation);

  private:
    void Change(const AdNetworkSimulation& simulation, const std::string& what);
};

void RegisterAdNetworkControlsType();

} // namespace kw
