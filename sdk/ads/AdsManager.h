#pragma once
// The ad facade: holds the ad settings, creates the ad kinds one after another in the configured order,
// forwards the game's show, hide and readiness calls to them, and raises the notifications the game
// listens to. Every call answers neutrally, with a log line, when something is missing.
#include "platform/services/IAudioAdService.h"
#include "platform/services/Notification.h"
#include "sdk/ads/AdServices.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdType.h"
#include "sdk/ads/FullscreenAdType.h"

#include <functional>
#include <memory>
#include <string>

namespace kw {
class Camera;
class Canvas;
class RectTransform;
} // namespace kw

namespace Quillfen {

struct AdsManagerState;

class AdsManager {
  public:
    AdsManager() = delete;

    // The facade's fields are the SDK runtime's (AdsManagerState); these name them as the facade's own.
    // Raised once when the kinds have been created, then emptied.
    static kw::Notification<>& OnInitialized;
    // Raised on every rewarded ad the SDK loads while a rewarded object exists.
    static kw::Notification<>& OnRewardedAdLoaded;
    // Both pairs are the one list each of every full-screen ad, interstitial or rewarded.
    static kw::Notification<>& OnBeforeInterstitial;
    static kw::Notification<>& OnBeforeRewarded;
    static kw::Notification<>& OnAfterInterstitial;
    static kw::Notification<>& OnAfterRewarded;

    // Written by the bootstrap; read by the audio and in-game ads.
    static std::string& US_PRIVACY_STRING;
    static bool& HAS_USER_CONSENT;

    static void Initialize(AdType activeAdTypes);
    static void ShowBanner();
    static void HideBanner();
    static bool ShowInterstitial();
    static bool IsRewardedReady();
    static bool ShowRewarded(std::function<void()> rewardCallback);
    static void ShowAudioLogo();
    static void HideAudioLogo();
    static bool IsAudioLogoReady();
    static bool LinkLogoToUiRect(kw::AudioLogoPosition position, kw::RectTransform* rect, kw::Canvas* canvas);
    static bool InitializeInGameAds(kw::Camera* mainCamera);
    static void ChangeInGameAdsCamera(kw::Camera* mainCamera);
    static void DisableAdType(AdType adType);
    static void DisableBanner();
    static void DisableInterstitial();
    static void DisableRewarded();

    // For the SDK's bootstrap: hands over the settings record, shared from then on with every ad object.
    static void PrepareManager(std::shared_ptr<AdSettings> settings);
    // Inside the SDK: the outside SDKs every kind is given when it is made, taken from the registry once
    // per run.
    static const AdServices& Services();

    // Back to the state of first use: releases every kind at its SDK (without the dispose lines, as nothing
    // disposes at quit), stops the creation routine and forgets the handlers; for the engine's reset
    // between runs and test fixtures.
    static void ResetState();

  private:
    // The tests' read-only view of this state; defined with the tests.
    friend struct AdsTestView;

    static kw::Routine InitializeAdTypes();
    static void StartInitializeAdTypes();
    static bool CreateBanner();
    static bool CreateInterstitial();
    static bool CreateRewarded();
    static void CreateAudioLogo();
    static void CreateInGameAds(kw::Camera* mainCamera);
    static void InternalLoadedCallback(const std::string& adUnitId, const kw::AdInfo& adInfo);
    static bool CheckInitialization();

    // Its fields, in the SDK's runtime.
    static AdsManagerState& S();
};

} // namespace Quillfen
