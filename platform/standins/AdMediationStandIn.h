#pragma once
// Ad mediation stand-in: a made-up network that starts, fills, fails and pays as the simulation settings
// say, answering on the main thread with a latency. It keeps what a person would see (the full-screen ad
// with its countdown, the banners shown) for the overlay that draws it, and takes the close button's press.
#include "platform/standins/AdNetworkSimulation.h"
#include "platform/services/IAdMediationService.h"
#include "platform/standins/ServiceTimeline.h"

#include <map>
#include <optional>
#include <random>
#include <vector>

namespace kw {

class AdMediationStandIn : public IAdMediationService {
  public:
    static constexpr const char* NAME = "MediationStandIn";
    static constexpr const char* NETWORK = "KernelworksTestNetwork";
    static constexpr int ERROR_NO_FILL = 204;
    static constexpr int ERROR_NOT_INITIALIZED = -5;
    static constexpr int ERROR_DISPLAY = -23;

    // The ad on screen, for the overlay.
    struct FullscreenView {
        std::string format; // "INTER" or "REWARDED"
        std::string adUnitId;
        std::string advertiser;
        double remaining = 0; // seconds of countdown left
        double duration = 0;
        bool canClose = false;
        bool rewardPaid = false;
    };
    struct BannerView {
        std::string adUnitId;
        BannerPosition position = BannerPosition::BottomCenter;
        std::string advertiser;
    };

    explicit AdMediationStandIn(AdNetworkSimulation simulation = {}, ServiceTimeline::Clock clock = {});

    std::string Name() const override { return NAME; }
    void SetSdkKey(const std::string& sdkKey) override { _sdkKey = sdkKey; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return _initialized; }
    void SetHasUserConsent(bool hasUserConsent) override { _hasUserConsent = hasUserConsent; }
    void SetDoNotSell(bool doNotSell) override { _doNotSell = doNotSell; }

    void LoadInterstitial(const std::string& adUnitId) override { Load(Kind::Interstitial, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                          const std::string& customData) override;
    void LoadRewardedAd(const std::string& adUnitId) override { Load(Kind::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                        const std::string& customData) override;

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;

    // Main thread, once per frame: delivers what is due.
    void Update();

    // Takes effect for the next request; a running countdown keeps its length.
    void SetSimulation(const AdNetworkSimulation& simulation) { _sim = simulation; }
    const AdNetworkSimulation& Simulation() const { return _sim; }

    const std::optional<FullscreenView>& Fullscreen() const { return _fullscreen; }
    // The close button; refused (false) while the countdown runs or when no ad is shown.
    bool CloseFullscreen();
    std::vector<BannerView> VisibleBanners() const;

    const std::string& SdkKey() const { return _sdkKey; }
    bool HasUserConsent() const { return _hasUserConsent; }
    bool DoNotSell() const { return _doNotSell; }
    // Requests made so far, for tests and the run report.
    int LoadRequests() const { return _loadRequests; }
    int Impressions() const { return _impressions; }

  private:
    enum class Kind { Interstitial, Rewarded };
    struct BannerState {
        BannerPosition position = BannerPosition::BottomCenter;
        bool loaded = false, visible = false;
        std::string advertiser;
        std::uint64_t refresh = 0;
    };

    FullscreenAdEvents& EventsOf(Kind kind);
    static const char* FormatOf(Kind kind);
    void Load(Kind kind, const std::string& adUnitId);
    void Show(Kind kind, const std::string& adUnitId, const std::string& placement);
    void EndCountdown();
    void Close();
    void PayReward();
    void LoadBanner(const std::string& adUnitId);
    void PayBanner(const std::string& adUnitId);
    AdInfo Info(const std::string& adUnitId, const char* format, double revenue) const;
    std::string PickAdvertiser();
    bool Chance(double p);

    AdNetworkSimulation _sim;
    ServiceTimeline _timeline;
    std::mt19937 _random;
    std::string _sdkKey;
    bool _initialized = false, _initializing = false;
    bool _hasUserConsent = false, _doNotSell = false;
    // Ad units with a loaded ad, per format.
    std::map<std::string, std::string> _readyInterstitials, _readyRewarded; // unit -> advertiser
    std::map<std::string, BannerState> _banners;
    std::optional<FullscreenView> _fullscreen;
    AdInfo _fullscreenInfo;
    Kind _fullscreenKind = Kind::Interstitial;
    double _fullscreenStarted = 0;
    int _loadRequests = 0, _impressions = 0;
    std::uint64_t _creatives = 0;
};

} // namespace kw
