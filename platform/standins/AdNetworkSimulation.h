#pragma once
// How the ad stand-ins' made-up network behaves: how often it fills, how long it takes, how often a show
// fails, how long an ad runs and when a rewarded ad pays. Read from a settings document, changeable at run
// time (the ad test scene does it).
#include "platform/engine/RecordFields.h"

#include <optional>
#include <string>

namespace kw {

enum class RewardTiming { BeforeClose, AfterClose, Never };

const char* RewardTimingName(RewardTiming timing);

struct AdNetworkSimulation {
    // The settings document's resource name.
    static constexpr const char* RESOURCE = "AdNetworkSimulation";

    unsigned seed = 1;
    double initLatency = 0.5;        // seconds until each SDK reports it has initialised
    double loadLatency = 1.0;        // seconds from a load request to its answer
    double fillRate = 1.0;           // chance, 0 to 1, that a load brings an ad
    double displayFailureRate = 0.0; // chance, 0 to 1, that a show request cannot display
    double adDuration = 5.0;         // seconds an interstitial or rewarded ad runs before it can close
    RewardTiming rewardTiming = RewardTiming::BeforeClose;
    double rewardDelay = 0.5; // seconds after the close for AfterClose
    double interstitialRevenue = 0.012;
    double rewardedRevenue = 0.025;
    double bannerRevenue = 0.0008;
    double bannerRefresh = 30.0;    // seconds between paid banner impressions while shown
    double audioLogoDuration = 4.0; // seconds the audio logo plays
    // Whether an ad closes by itself at the end of its countdown; unset: only headless.
    std::optional<bool> autoClose;

    // Field by field: every field is optional, and one that cannot be used keeps its default with a
    // warning naming the source and the field.
    static AdNetworkSimulation FromJson(const nlohmann::json& doc, const std::string& source,
                                        FieldWarnings& warnings);
    static void Describe(RecordFields<AdNetworkSimulation>& f);
    nlohmann::json ToJson() const;
    bool ClosesByItself() const;
};

} // namespace kw
