#pragma once
// The order in which the facade creates banner, interstitial and rewarded ads: three octal digits, most
// significant first, each the AdType of one kind.
#include <cstdint>

namespace Quillfen {

enum class AdInitializationOrder : std::uint16_t {
    Inter_Reward_Banner = 161, // 2 4 1
    Inter_Banner_Reward = 140, // 2 1 4
    Reward_Inter_Banner = 273, // 4 2 1
    Reward_Banner_Inter = 266, // 4 1 2
    Banner_Inter_Reward = 84,  // 1 2 4
    Banner_Reward_Inter = 98,  // 1 4 2
};

} // namespace Quillfen
