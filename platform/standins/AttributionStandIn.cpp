/*
 * Passes attribution events and ad revenue reports straight to the event store on the caller's
 * thread, after refusing those that carry no usable name or amount.
 */
#include "platform/standins/AttributionStandIn.h"

#include "platform/engine/Log.h"

#include <cmath>

namespace kw {

namespace {
constexpr const char* TAG = "AttributionStandIn";
}

void AttributionStandIn::SendEvent(const std::string& name) {
    if (name.empty()) {
        Log::Error(TAG, "event without a name dropped");
        return;
    }
    _store.Record(SERVICE, name);
}

void AttributionStandIn::SendAdRevenue(const AdRevenueRecord& record) {
    // The isfinite test is needed besides the sign test: NaN < 0 is false, and JSON has no number
    // for NaN or infinity. Revenue of 0 is accepted, -0.01 is dropped.
    if (!std::isfinite(record.revenue) || record.revenue < 0) {
        Log::Error(TAG, "ad revenue of " + std::to_string(record.revenue) + " " + record.currency +
                            " for ad unit '" + record.adUnitId + "' dropped: revenue must be a number >= 0");
        return;
    }
    _store.Record(SERVICE, AD_REVENUE_EVENT,
                  {{"adPlatform", record.adPlatform},
                   {"currency", record.currency},
                   {"revenue", record.revenue},
                   {"adUnitId", record.adUnitId},
                   {"networkName", record.networkName},
                   {"placement", record.placement}});
}

} // namespace kw
