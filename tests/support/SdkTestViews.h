#pragma once
// What the tests read of the SDK's private state; the facades keep it out of their public headers.
#include "platform/engine/SceneManager.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"
#include "sdk/core/Tavlin.h"
#include "sdk/core/TavlinLogger.h"

#include <memory>

namespace Quillfen {

struct AdsTestView {
    static bool IsInitialized() { return AdsManager::_isInitialized; }
    static AdType ActiveAdTypes() { return AdsManager::_activeAdTypes; }
    static std::shared_ptr<AdSettings> Settings() { return AdsManager::_settings; }
    static Rewarded* RewardedAd() { return AdsManager::_rewarded.get(); }
    static Interstitial* InterstitialAd() { return AdsManager::_interstitial.get(); }
    static bool HasBanner() { return bool(AdsManager::_banner); }
    static bool HasAudioLogo() { return bool(AdsManager::_audioLogo); }
    static bool Initializing() { return AdsManager::_initializing; }

    // Consecutive failed loads since the last successful one, and whether a retry wait runs.
    static int RetryAttempt(const FullscreenAdType& ad) { return ad._retryAttempt; }
    static bool RetryPending(const FullscreenAdType& ad) {
        return kw::SceneManager::Routines().IsRunning(ad._retry);
    }
    static float LastInterstitialTimestamp(const Interstitial& ad) { return ad._lastInterstitialTimestamp; }
};

struct TavlinTestView {
    static std::shared_ptr<TavlinSettings> Settings() { return Tavlin::_settingsOwner; }
    static std::shared_ptr<Tavlin::TavlinLogger> Logger() { return Tavlin::Logger(); }
};

} // namespace Quillfen
