#include "platform/standins/AdNetworkControls.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/standins/AdMediationStandIn.h"
#include "platform/standins/AudioAdStandIn.h"
#include "platform/ui/Button.h"

#include <cmath>

namespace kw {

namespace {
constexpr const char* TAG = "AdNetwork";
// Rounds before the cast, which alone would cut downwards: 0.29 * 100 comes out just below 29 and
// would print as 28%.
std::string Percent(double v) {
    return std::to_string(int(std::lround(v * 100))) + "%";
}
// Weak: the executable owns the stand-ins; the controls only change them while they exist.
std::weak_ptr<AdMediationStandIn> g_mediation;
std::weak_ptr<AudioAdStandIn> g_audio;
} // namespace

void AdNetworkControls::Use(std::shared_ptr<AdMediationStandIn> mediation,
                            std::shared_ptr<AudioAdStandIn> audio) {
    g_mediation = mediation;
    g_audio = audio;
}

AdNetworkSimulation AdNetworkControls::Current() {
    auto mediation = g_mediation.lock();
    return mediation ? mediation->Simulation() : AdNetworkSimulation{};
}

void AdNetworkControls::Apply(const AdNetworkSimulation& simulation) {
    if (auto mediation = g_mediation.lock()) mediation->SetSimulation(simulation);
    if (auto audio = g_audio.lock()) audio->SetSimulation(simulation);
}

std::string AdNetworkControls::Describe(const AdNetworkSimulation& s) {
    return "fill " + Percent(s.fillRate) + "  show failures " + Percent(s.displayFailureRate) + "  reward " +
           RewardTimingName(s.rewardTiming);
}

void AdNetworkControls::Awake() {
    if (!_buttons) {
        Log::Error(TAG, Path() + ": _buttons is not set; the network cannot be changed");
        return;
    }
    Transform* parent = _buttons->transform();
    for (int i = 0; i < parent->childCount(); ++i) {
        GameObject* child = parent->GetChild(i)->gameObject();
        auto* button = child->GetComponent<UI::Button>();
        if (!button) continue;
        // Stays null for a button with none of the four names, which is then left unconnected.
        void (AdNetworkControls::*action)() = nullptr;
        if (child->Name() == "Network_Fill") action = &AdNetworkControls::Fill;
        if (child->Name() == "Network_Fail") action = &AdNetworkControls::Fail;
        if (child->Name() == "Network_DisplayFailure") action = &AdNetworkControls::ToggleDisplayFailure;
        if (child->Name() == "Network_RewardTiming") action = &AdNetworkControls::NextRewardTiming;
        if (!action) continue;
        // The button is another object and may outlive this component, so the listener holds a Ref
        // and tests it before the call.
        Ref<AdNetworkControls> self = this;
        button->onClick.AddListener([self, action] {
            if (self) (self.Get()->*action)();
        });
    }
}

void AdNetworkControls::Start() {
    if (_status) _status->text = Describe(Current());
}

void AdNetworkControls::Change(const AdNetworkSimulation& simulation, const std::string& what) {
    Apply(simulation);
    Log::Message(TAG, "network: " + what + " (" + Describe(simulation) + ")");
    if (_status) _status->text = Describe(simulation);
}

void AdNetworkControls::Fill() {
    AdNetworkSimulation s = Current();
    s.fillRate = 1;
    Change(s, "every load fills");
}

void AdNetworkControls::Fail() {
    AdNetworkSimulation s = Current();
    s.fillRate = 0;
    Change(s, "every load fails");
}

void AdNetworkControls::ToggleDisplayFailure() {
    AdNetworkSimulation s = Current();
    // Any rate above zero counts as on: a configured 0.3 goes to 0, the next press gives 1, and
    // the 0.3 does not come back.
    s.displayFailureRate = s.displayFailureRate > 0 ? 0 : 1;
    Change(s, s.displayFailureRate > 0 ? "every show fails to display" : "shows display");
}

void AdNetworkControls::NextRewardTiming() {
    AdNetworkSimulation s = Current();
    // Steps from BeforeClose to AfterClose to Never and round again.
    s.rewardTiming = s.rewardTiming == RewardTiming::BeforeClose  ? RewardTiming::AfterClose
                     : s.rewardTiming == RewardTiming::AfterClose ? RewardTiming::Never
                                                                  : RewardTiming::BeforeClose;
    Change(s, std::string("rewards come ") + RewardTimingName(s.rewardTiming));
}

void RegisterAdNetworkControlsType() {
    ComponentRegistry::Register<AdNetworkControls>("AdNetworkControls")
        .Field("_buttons", &AdNetworkControls::_buttons)
        .Field("_status", &AdNetworkControls::_status);
}

} // namespace kw
