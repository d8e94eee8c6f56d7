#pragma once
// The install attribution service: named events and ad revenue.
#include "platform/services/AdRevenueRecord.h"

#include <string>

namespace kw {

class IAttributionService {
  public:
    virtual ~IAttributionService() = default;
    virtual void SendEvent(const std::string& name) = 0;
    virtual void SendAdRevenue(const AdRevenueRecord& record) = 0;
};

} // namespace kw
