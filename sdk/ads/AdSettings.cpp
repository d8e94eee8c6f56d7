#include "sdk/ads/AdSettings.h"

namespace Quillfen {

void AdSettings::Describe(kw::RecordFields<AdSettings>& f) {
    using S = AdSettings;
    f.Field("initializeOnLoad", &S::initializeOnLoad)
        .Field("showBannerOnLoad", &S::showBannerOnLoad)
        // Any 16-bit value is stored; what a digit that names no kind does is the facade's.
        .Field("adInitializationOrder", &S::adInitializationOrder)
        .Within(0, 65535)
        .Field("delay", &S::delay)
        .Seconds()
        .Range(0, 10)
        .Field("interstitialInterval", &S::interstitialInterval)
        .Seconds()
        .Range(5, 120)
        .Field("resetTimerOnRewarded", &S::resetTimerOnRewarded)
        // The mediation SDK's nine places; another number places nothing.
        .Field("bannerPosition", &S::bannerPosition)
        .Within(0, 8)
        .Field("iOS_IS_AdUnitID", &S::iOS_IS_AdUnitID)
        .Field("iOS_RV_AdUnitID", &S::iOS_RV_AdUnitID)
        .Field("iOS_BN_AdUnitID", &S::iOS_BN_AdUnitID)
        .Field("AOS_IS_AdUnitID", &S::AOS_IS_AdUnitID)
        .Field("AOS_RV_AdUnitID", &S::AOS_RV_AdUnitID)
        .Field("AOS_BN_AdUnitID", &S::AOS_BN_AdUnitID)
        .Field("hasAudioLogo", &S::hasAudioLogo)
        .Field("audioLogoAPIKey_Android", &S::audioLogoAPIKey_Android)
        .Field("audioLogoAPIKey_iOS", &S::audioLogoAPIKey_iOS)
        .Field("storeID", &S::storeID)
        .Field<LegacyAudioLogo>(
            "legacyAudioLogo", [](const S& s) { return s.legacyAudioLogo.value_or(LegacyAudioLogo{}); },
            [](S& s, LegacyAudioLogo l) { s.legacyAudioLogo = l; })
        .Field("autoInitializeInGameAds", &S::autoInitializeInGameAds)
        .Field("inGameAdsApiKey_Android", &S::inGameAdsApiKey_Android)
        .Field("inGameAdsApiKey_iOS", &S::inGameAdsApiKey_iOS);
}

} // namespace Quillfen
