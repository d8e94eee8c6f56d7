#pragma once
// What the ad mediation service tells about an ad it loaded, showed or was paid for.
#include <string>

namespace kw {

struct AdInfo {
    std::string AdUnitIdentifier;
    std::string Format; // "INTER", "REWARDED", "BANNER", ...
    std::string NetworkName;
    std::string Placement;
    double Revenue = 0; // in the account's currency; negative when the network did not say
    std::string CreativeIdentifier; // one per impression shown; empty when the network did not say
};

} // namespace kw
