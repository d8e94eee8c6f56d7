/*
 * Turns each paid impression into one revenue record for the attribution service, then counts it
 * by format and sends an event at two milestones. The counts live in a struct held by SdkRuntime,
 * and the public counters are references into it. Without a service nothing is sent, yet the
 * counts still advance.
 */
#include "sdk/core/AttributionAdDataSender.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/runtime/SdkRuntime.h"

namespace Quillfen {

namespace {

// Counts one impression and names the milestone it reached, if any.
void CountImpression(int& counter, const char* prefix, kw::IAttributionService* attribution) {
    ++counter;
    // Tests for equality, not a threshold: a fifth rewarded impression sends "RV_5" and the sixth
    // sends nothing. A milestone passed without a service is not sent later.
    if ((counter == 5 || counter == 10) && attribution)
        attribution->SendEvent(prefix + std::to_string(counter));
}

struct AttributionCounts {
    int IS_COUNT = 0;
    int RV_COUNT = 0;
    void Reset() { IS_COUNT = RV_COUNT = 0; }
};

} // namespace

// Bound during static initialisation, so the runtime's object must keep its address while these
// are in use.
int& AttributionAdDataSender::IS_COUNT = SdkRuntime::Get<AttributionCounts>().IS_COUNT;
int& AttributionAdDataSender::RV_COUNT = SdkRuntime::Get<AttributionCounts>().RV_COUNT;

void AttributionAdDataSender::SendAdData(const std::string& /*adUnitID*/, const kw::AdInfo& adInfo) {
    auto attribution = kw::ServiceRegistry::Attribution();
    if (attribution) {
        kw::AdRevenueRecord record;
        record.adPlatform = MEDIATION_PLATFORM;
        record.currency = CURRENCY;
        record.revenue = adInfo.Revenue;
        record.adUnitId = adInfo.AdUnitIdentifier;
        record.networkName = adInfo.NetworkName;
        record.placement = adInfo.Placement;
        attribution->SendAdRevenue(record);
    }
    // Exact, case-sensitive formats; banners count for neither.
    if (adInfo.Format == "REWARDED")
        CountImpression(RV_COUNT, "RV_", attribution.get());
    else if (adInfo.Format == "INTER")
        CountImpression(IS_COUNT, "IS_", attribution.get());
}

} // namespace Quillfen
