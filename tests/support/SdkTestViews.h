#pragma once
// What the tests read of the SDK's private state; the facades keep it out of their public headers.
#include "platform/engine/SceneManager.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/AdsManagerState.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"
#include "sdk/core/Tavlin.h"
#include "sdk/core/TavlinLogger.h"
#include "sdk/core/TavlinState.h"

#include <memory>

namespace Quillfen {

struct AdsTestView {
    static bool IsInitialized() { return AdsManager::S()._isInitialized; }
    static AdType ActiveAdTypes() { return AdsManager::S()._activeAdTypes; }
    static std::shared_ptr<AdSettings> Settings() { return AdsManager::S()._settings; }
    static Rewarded* RewardedAd() { return AdsManager::S()._rewarded.get(); }
    static Interstitial* InterstitialAd() { return AdsManager::S()._interstitial.get(); }
    static bool HasBanner() { return bool(AdsManager::S()._banner); }
    static bool HasAudioLogo() { return bool(AdsManager::S()._audioLogo); }
    static bool Initializing() { return AdsManager::S()._initializing; }

    // Consecutive failed loads since the last successful one, and whether a retry wait runs.
    static int RetryAttempt(const FullscreenAdType& ad) { return ad._retryAttempt; }
    static bool RetryPending(const FullscreenAdType& ad) {
        return kw::SceneManager::Routines().IsRunning(ad._retry);
    }
    static float LastInterstitialTimestamp(const Interstitial& ad) { return ad._lastInterstitialTimestamp; }
};

struct TavlinTestView {
    static std::shared_ptr<TavlinSettings> Settings() { return Tavlin::S()._settingsOwner; }
    static std::shared_ptr<Tavlin::TavlinLogger> Logger() { return Tavlin::Logger(); }
};

} // namespace Quillfen
