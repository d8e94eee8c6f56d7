#pragma once
// The interstitial ad: loads at once and after every show, shows only a loaded ad and no sooner than the
// settings' interval after the last close.
#include "platform/services/IAdMediationService.h"
#include "sdk/ads/FullscreenAdType.h"

namespace Quillfen {

class Interstitial : public FullscreenAdType {
  public:
    Interstitial(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk);

    bool IsReady() override;
    bool Show() override;
    void Dispose() override;
    void Release() override;

  private:
    friend struct AdsTestView;

    float _interval() const { return _settings->interstitialInterval; }
    const std::string& _adUnitID() const { return _settings->interstitialAdUnitId(); }

    void Load() override { LoadInterstitialAd(); }
    const char* KindName() const override { return "Interstitial"; }
    void LoadInterstitialAd();
    void ResetTimer(const std::string& adUnitId, const kw::AdInfo& adInfo);

    float _lastInterstitialTimestamp = 0;
};

} // namespace Quillfen
