#pragma once
// Forwards every paid ad impression to the attribution service and marks the fifth and tenth paid
// interstitial and rewarded impression of the process with events.
#include "platform/services/AdInfo.h"

#include <string>

namespace Quillfen {

class AttributionAdDataSender {
  public:
    AttributionAdDataSender() = delete;

    // The name under which the attribution service knows the mediation SDK.
    static constexpr const char* MEDIATION_PLATFORM = "mediation_max";
    static constexpr const char* CURRENCY = "USD";

    // Paid impressions of this run (the SDK's runtime resets them with the engine); memory only, main
    // thread only.
    static int& IS_COUNT;
    static int& RV_COUNT;

    // Handler of the mediation SDK's ad-revenue notifications; adUnitID is not read, adInfo has it all.
    static void SendAdData(const std::string& adUnitID, const kw::AdInfo& adInfo);
};

} // namespace Quillfen
