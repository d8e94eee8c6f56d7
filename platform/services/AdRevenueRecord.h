#pragma once
// The revenue of one ad impression, as the game reports it to the attribution service.
#include <string>

namespace kw {

struct AdRevenueRecord {
    std::string adPlatform; // the mediation platform that served it
    std::string currency;   // ISO 4217, e.g. "USD"
    double revenue = 0;
    std::string adUnitId;
    std::string networkName;
    std::string placement;
};

} // namespace kw
