#pragma once
// The ad configuration, stored in the SDK's settings record; the facade and every ad object share one and
// read it at each use, so a change at run time is seen at once.
#include "platform/services/IAdMediationService.h"
#include "sdk/ads/AdInitializationOrder.h"
#include "sdk/ads/LegacyAudioLogo.h"

#include "platform/engine/RecordFields.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillfen {

struct AdSettings {
    bool initializeOnLoad = true;
    bool showBannerOnLoad = false;
    AdInitializationOrder adInitializationOrder = AdInitializationOrder::Banner_Inter_Reward;
    float delay = 2;                 // seconds, 0 to 10
    float interstitialInterval = 45; // seconds, 5 to 120
    bool resetTimerOnRewarded = false;
    kw::BannerPosition bannerPosition = kw::BannerPosition::BottomCenter;
    std::string iOS_IS_AdUnitID;
    std::string iOS_RV_AdUnitID;
    std::string iOS_BN_AdUnitID;
    std::string AOS_IS_AdUnitID;
    std::string AOS_RV_AdUnitID;
    std::string AOS_BN_AdUnitID;
    bool hasAudioLogo = false;
    std::string audioLogoAPIKey_Android;
    std::string audioLogoAPIKey_iOS;
    std::string storeID;
    // A stored record always has one; a record made in code has none until one is assigned, and then the
    // logo is not placed the legacy way.
    std::optional<LegacyAudioLogo> legacyAudioLogo;
    bool autoInitializeInGameAds = true;
    std::string inGameAdsApiKey_Android;
    std::string inGameAdsApiKey_iOS;

    // The platform's selection; this build reads the Android fields.
    const std::string& interstitialAdUnitId() const { return AOS_IS_AdUnitID; }
    const std::string& rewardedAdUnitId() const { return AOS_RV_AdUnitID; }
    const std::string& bannerAdUnitId() const { return AOS_BN_AdUnitID; }
    bool hasInterstitial() const { return !AOS_IS_AdUnitID.empty(); }
    bool hasRewarded() const { return !AOS_RV_AdUnitID.empty(); }
    bool hasBanner() const { return !AOS_BN_AdUnitID.empty(); }
    const std::string& audioLogoAPIKey() const { return audioLogoAPIKey_Android; }
    const std::string& inGameAdsApiKey() const { return inGameAdsApiKey_Android; }
    bool HasInterstitialAdUnitID() const { return hasInterstitial(); }
    bool HadRewardedAdUnitID() const { return hasRewarded(); }
    bool HasBannerAdUnitID() const { return hasBanner(); }
    bool UsesLegacyAudioLogo() const {
        return legacyAudioLogo && legacyAudioLogo->useLegacyAudioLogoPositioning;
    }

    // The ranges are the editor's sliders; a stored value outside them is used as it stands.
    static void Describe(kw::RecordFields<AdSettings>& f);
};

} // namespace Quillfen
