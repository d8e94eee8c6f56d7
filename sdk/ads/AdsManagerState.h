#pragma once
// The ad facade's fields, kept in the SDK's runtime (SdkRuntime) rather than in statics of their own.
// Only the facade and the tests' view include it.
#include "platform/engine/Routine.h"
#include "platform/services/Notification.h"
#include "sdk/ads/AdServices.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdType.h"
#include "sdk/ads/AudioLogoAd.h"
#include "sdk/ads/Banner.h"
#include "sdk/ads/InGameAds.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"

#include <memory>
#include <string>

namespace Quillfen {

struct AdsManagerState {
    kw::Notification<> OnInitialized;
    kw::Notification<> OnRewardedAdLoaded;
    // FullscreenAdType's before- and after-show lists, one each for both kinds.
    kw::Notification<> OnBeforeShow;
    kw::Notification<> OnAfterShow;
    std::string US_PRIVACY_STRING;
    bool HAS_USER_CONSENT = false;

    bool _isInitialized = false;
    bool _initializing = false;
    // Initialize came before any settings: the next PrepareManager resumes the creation.
    bool _waitingForSettings = false;
    std::shared_ptr<AdSettings> _settings;
    AdType _activeAdTypes = AdType::All;
    std::unique_ptr<Interstitial> _interstitial;
    std::unique_ptr<Rewarded> _rewarded;
    std::unique_ptr<Banner> _banner;
    std::unique_ptr<AudioLogoAd> _audioLogo;
    std::unique_ptr<InGameAds> _inGameAds;
    kw::RoutineHandle _initRoutine;
    AdServices _services;
    // InternalLoadedCallback on the SDK's rewarded ad-loaded notification, while a rewarded object exists.
    kw::Subscription _internalLoaded;

    // Back to the state of first use: releases every kind at its SDK (without the dispose lines, as
    // nothing disposes at quit), stops the creation routine and forgets the handlers.
    void Reset();
};

} // namespace Quillfen
