#pragma once
// The rewarded ad: loads at once and after every show, and pays the caller's pending reward once when
// the SDK reports a reward.
#include "platform/services/IAdMediationService.h"
#include "sdk/ads/FullscreenAdType.h"

#include <functional>

namespace Quillfen {

class Rewarded : public FullscreenAdType {
  public:
    Rewarded(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk);

    bool IsReady() override;
    bool Show() override;
    void Dispose() override;
    void Release() override;
    void SetReward(std::function<void()> reward) { _onRewarded = std::move(reward); }

    // The pending reward; the facade writes it before Show.
    std::function<void()> _onRewarded;

  private:
    const std::string& _adUnitID() const { return _settings->rewardedAdUnitId(); }

    void Load() override { LoadRewardedAd(); }
    const char* KindName() const override { return "Rewarded"; }
    void LoadRewardedAd();
    // Also drops the pending reward: that show will never pay.
    void OnAdDisplayFailedEvent(const std::string& adUnitId, const kw::AdErrorInfo& errorInfo,
                                const kw::AdInfo& adInfo) override;
    void OnAdDisplayedEvent(const std::string& adUnitId, const kw::AdInfo& adInfo);
    void OnAdReceivedRewardEvent(const std::string& adUnitId, const kw::AdReward& reward,
                                 const kw::AdInfo& adInfo);
};

} // namespace Quillfen
