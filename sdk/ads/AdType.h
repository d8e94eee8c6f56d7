#pragma once
// The ad kinds the facade's active mask governs, as flags.
#include <cstdint>

namespace Quillfen {

enum class AdType : std::uint8_t {
    Banner = 1,
    Interstitial = 2,
    Rewarded = 4,
    All = 7,
};

constexpr AdType operator|(AdType a, AdType b) {
    return AdType(std::uint8_t(a) | std::uint8_t(b));
}
constexpr AdType operator&(AdType a, AdType b) {
    return AdType(std::uint8_t(a) & std::uint8_t(b));
}
constexpr AdType operator~(AdType a) {
    return AdType(~std::uint8_t(a) & 7u);
}
constexpr bool HasFlag(AdType set, AdType flag) {
    return (std::uint8_t(set) & std::uint8_t(flag)) != 0;
}

} // namespace Quillfen
