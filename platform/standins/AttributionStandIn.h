#pragma once
// Attribution that writes each event and ad revenue report to the event store.
#include "platform/standins/EventStore.h"
#include "platform/services/IAttributionService.h"

namespace kw {

// Ad revenue is stored as event "ad_revenue" with the record's fields as params (revenue as a number). An
// event without a name, or revenue that is negative or not a number, is logged as an error and dropped.
class AttributionStandIn : public IAttributionService {
  public:
    static constexpr const char* SERVICE = "attribution";
    static constexpr const char* AD_REVENUE_EVENT = "ad_revenue";

    // The store must outlive this.
    explicit AttributionStandIn(EventStore& store) : _store(store) {}

    void SendEvent(const std::string& name) override;
    void SendAdRevenue(const AdRevenueRecord& record) override;

  private:
    EventStore& _store;
};

} // namespace kw
