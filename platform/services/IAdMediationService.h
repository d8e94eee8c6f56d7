#pragma once
// The ad mediation SDK: started once with the publisher's key, then interstitial, rewarded and banner ads
// per ad unit id, consent flags, and notifications for every load, show and paid impression.
#include "platform/services/AdInfo.h"
#include "platform/services/Notification.h"

#include <cstdint>
#include <string>

namespace kw {

// What the SDK reports once it has initialised; the SDK layer passes it along without reading it.
struct SdkConfiguration {
    std::string CountryCode;
    bool IsSuccessfullyInitialized = true;
};

struct AdErrorInfo {
    int Code = 0;
    std::string Message;
};

struct AdReward {
    std::string Label;
    int Amount = 0;
};

// The SDK's nine banner places.
enum class BannerPosition : std::int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// Notifications of one full-screen format; the SDK raises them for every ad unit of the format.
struct FullscreenAdEvents {
    Notification<const std::string&, const AdInfo&> OnAdLoadedEvent;
    Notification<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
    Notification<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    Notification<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    Notification<const std::string&, const AdInfo&> OnAdHiddenEvent;
    Notification<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

struct RewardedAdEvents : FullscreenAdEvents {
    Notification<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

struct BannerAdEvents {
    Notification<const std::string&, const AdInfo&> OnAdLoadedEvent;
    Notification<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
    Notification<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

// Every notification arrives on the main thread, never inside the call that caused it.
class IAdMediationService {
  public:
    virtual ~IAdMediationService() = default;

    // Short name, for log lines ("Initializing <name>").
    virtual std::string Name() const = 0;

    Notification<const SdkConfiguration&> OnSdkInitializedEvent;
    FullscreenAdEvents Interstitial;
    RewardedAdEvents Rewarded;
    BannerAdEvents Banner;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    // No list of ad units: every unit may be asked for later.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                                  const std::string& customData = {}) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                                const std::string& customData = {}) = 0;

    // A new banner stays hidden until shown.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;
};

} // namespace kw
