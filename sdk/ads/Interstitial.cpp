#include "sdk/ads/Interstitial.h"

#include "platform/engine/Time.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdLog.h"

namespace Quillfen {

namespace {
float Now() {
    return float(kw::Time::realtimeSinceStartup);
}
} // namespace

Interstitial::Interstitial(std::shared_ptr<AdSettings> settings) : FullscreenAdType(std::move(settings)) {
    AdLog::Message("[TAVLIN] Createing Interstitial Ad");
    if (auto sdk = kw::ServiceRegistry::AdMediation()) {
        auto& events = sdk->Interstitial;
        AttachCommon(events);
        auto resetTimer = [this](const std::string& id, const kw::AdInfo& info) { ResetTimer(id, info); };
        _subscriptions.push_back(events.OnAdHiddenEvent.Add(resetTimer));
        if (_settings->resetTimerOnRewarded)
            _subscriptions.push_back(sdk->Rewarded.OnAdHiddenEvent.Add(resetTimer));
    } else {
        AdLog::Error("[TAVLIN] No ad mediation service is set; the interstitial never loads");
    }
    LoadInterstitialAd();
}

bool Interstitial::IsReady() {
    auto sdk = kw::ServiceRegistry::AdMediation();
    return sdk && sdk->IsInterstitialReady(_adUnitID());
}

void Interstitial::LoadInterstitialAd() {
    if (IsReady()) return;
    if (auto sdk = kw::ServiceRegistry::AdMediation()) sdk->LoadInterstitial(_adUnitID());
}

bool Interstitial::Show() {
    if (!IsReady()) {
        AdLog::Message("[TAVLIN] Interstitial ad is not loaded yet");
        LoadInterstitialAd();
        return false;
    }
    const float due = _lastInterstitialTimestamp + _interval();
    if (Now() >= due) {
        CallOnBeforeShow();
        BeginShow();
        AdLog::Message("[TAVLIN] Show Interstitial");
        if (auto sdk = kw::ServiceRegistry::AdMediation()) sdk->ShowInterstitial(_adUnitID());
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
    _disposed = true;
    CancelRetry();
    _subscriptions.clear();
}

} // namespace Quillfen
