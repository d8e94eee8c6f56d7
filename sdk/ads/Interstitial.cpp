/*
 * Shows interstitials with a minimum gap between them. Loading starts on construction and the base
 * class renews it after closes and failures; Show needs both a ready ad and an elapsed interval.
 * Hidden reports restart the interval, those of rewarded ads too if the settings ask for it.
 */
#include "sdk/ads/Interstitial.h"

#include "platform/engine/Time.h"
#include "sdk/ads/AdLog.h"

namespace Quillfen {

namespace {
float Now() {
    return float(kw::Time::realtimeSinceStartup);
}
} // namespace

Interstitial::Interstitial(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk)
    : FullscreenAdType(std::move(settings), sdk) {
    AdLog::Message("[TAVLIN] Createing Interstitial Ad");
    auto& events = _sdk.Interstitial;
    AttachCommon(events);
    auto resetTimer = [this](const std::string& id, const kw::AdInfo& info) { ResetTimer(id, info); };
    // A second handler on the hidden event, beside the one from AttachCommon; a display failure
    // therefore leaves the timer alone.
    _subscriptions.push_back(events.OnAdHiddenEvent.Add(resetTimer));
    if (_settings->resetTimerOnRewarded)
        _subscriptions.push_back(_sdk.Rewarded.OnAdHiddenEvent.Add(resetTimer));
    LoadInterstitialAd();
}

bool Interstitial::IsReady() {
    return _sdk.IsInterstitialReady(_adUnitID());
}

void Interstitial::LoadInterstitialAd() {
    if (IsReady()) return;
    _sdk.LoadInterstitial(_adUnitID());
}

bool Interstitial::Show() {
    if (!IsReady()) {
        AdLog::Message("[TAVLIN] Interstitial ad is not loaded yet");
        LoadInterstitialAd();
        return false;
    }
    // With an interval of 30, a close at 100 s makes the next show due at 130; a call at 110 is
    // refused with 20 seconds left. The timestamp starts at 0, so the first show also waits until
    // 30 s after startup.
    const float due = _lastInterstitialTimestamp + _interval();
    if (Now() >= due) {
        CallOnBeforeShow();
        // Marked before the SDK call, so a display failure reported during it still raises the
        // after-show notification.
        BeginShow();
        AdLog::Message("[TAVLIN] Show Interstitial");
        _sdk.ShowInterstitial(_adUnitID());
        return true;
    }
    AdLog::Message("[TAVLIN] You are trying to show interstitial ad too frequently.\nPlease wait " +
                   AdLog::FormatFloat(due - Now()) + " seconds before showing another Interstitial");
    return false;
}

void Interstitial::ResetTimer(const std::string&, const kw::AdInfo&) {
    _lastInterstitialTimestamp = Now();
}

void Interstitial::Dispose() {
    AdLog::Message("[TAVLIN] Disposing Interstitial Ad");
    Release();
}

void Interstitial::Release() {
    // Set along with cancelling the retry, so ScheduleRetry cannot start another one.
    _disposed = true;
    CancelRetry();
    _subscriptions.clear();
}

} // namespace Quillfen
