/*
 * Connects the mediation SDK's rewarded events to one pending reward callback. The constructor
 * subscribes before it asks for the first ad, so an event from that load finds its handler. Show
 * either starts the ad or, when none is ready, asks for one and returns false. The reward event
 * consumes the callback, and a failed display drops it.
 */
#include "sdk/ads/Rewarded.h"

#include "sdk/ads/AdLog.h"

namespace Quillfen {

Rewarded::Rewarded(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk)
    : FullscreenAdType(std::move(settings), sdk) {
    AdLog::Message("[TAVLIN] Createing Rewarded Ad");
    auto& events = _sdk.Rewarded;
    AttachCommon(events);
    _subscriptions.push_back(events.OnAdDisplayedEvent.Add(
        [this](const std::string& id, const kw::AdInfo& info) { OnAdDisplayedEvent(id, info); }));
    _subscriptions.push_back(events.OnAdReceivedRewardEvent.Add(
        [this](const std::string& id, const kw::AdReward& reward, const kw::AdInfo& info) {
            OnAdReceivedRewardEvent(id, reward, info);
        }));
    LoadRewardedAd();
}

bool Rewarded::IsReady() {
    return _sdk.IsRewardedAdReady(_adUnitID());
}

void Rewarded::LoadRewardedAd() {
    if (IsReady()) return;
    _sdk.LoadRewardedAd(_adUnitID());
}

bool Rewarded::Show() {
    if (IsReady()) {
        CallOnBeforeShow();
        BeginShow();
        AdLog::Message("[TAVLIN] Show Rewarded");
        _sdk.ShowRewardedAd(_adUnitID());
        return true;
    }
    AdLog::Message("[TAVLIN] Rewarded ad is not loaded yet");
    LoadRewardedAd();
    return false;
}

void Rewarded::OnAdDisplayFailedEvent(const std::string& adUnitId, const kw::AdErrorInfo& errorInfo,
                                      const kw::AdInfo& adInfo) {
    // The show that the pending reward was for will never pay.
    _onRewarded = nullptr;
    FullscreenAdType::OnAdDisplayFailedEvent(adUnitId, errorInfo, adInfo);
}

void Rewarded::OnAdDisplayedEvent(const std::string&, const kw::AdInfo&) {}

void Rewarded::OnAdReceivedRewardEvent(const std::string&, const kw::AdReward&, const kw::AdInfo&) {
    // SDKs differ in whether the reward comes before or after displayed, or without it: pay on the
    // reward alone.
    auto reward = std::move(_onRewarded);
    // Cleared by hand because a moved-from std::function has an unspecified state. Clearing before
    // the call means a second event pays nothing, and a reward that sets a new callback keeps it.
    _onRewarded = nullptr;
    if (reward) reward();
}

void Rewarded::Dispose() {
    AdLog::Message("[TAVLIN] Disposing Rewarded Ad");
    Release();
}

void Rewarded::Release() {
    _disposed = true;
    CancelRetry();
    // The handlers capture a raw this, so their subscriptions must end before the object does.
    _subscriptions.clear();
}

} // namespace Quillfen
