/*
 * Plays an ad network by drawing outcomes from a seeded generator and scheduling the answers on a
 * timeline that Update advances. A full-screen ad waits in its format's ready map, moves into the
 * single full-screen slot when shown, and leaves it on closing. Banners stay in a map by ad unit,
 * where one refresh handle serves both the retry after a failed load and the next paid impression.
 * Without regular Update calls the scheduled answers do not arrive.
 */
#include "platform/standins/AdMediationStandIn.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace kw {

namespace {
constexpr const char* TAG = "AdMediationStandIn";
// A show request is answered a moment later, as the real SDK takes a frame or two to put up its view.
constexpr double SHOW_LATENCY = 0.05;
constexpr const char* ADVERTISERS[] = {"Pixel Orchard",   "Lumen Tea",         "Maple Rocket",
                                       "Cloudberry Bank", "Tiny Harbor Games", "Sunny Lane Bakery"};
} // namespace

AdMediationStandIn::AdMediationStandIn(AdNetworkSimulation simulation, ServiceTimeline::Clock clock)
    : _sim(simulation), _timeline(std::move(clock)), _random(simulation.seed) {}

// Certain outcomes return without drawing, so rates of 0 or 1 leave the random sequence untouched.
// A rate of 0.25 succeeds when the draw from 0 to 1 is below 0.25.
bool AdMediationStandIn::Chance(double p) {
    if (p >= 1) return true;
    if (p <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(_random) < p;
}

std::string AdMediationStandIn::PickAdvertiser() {
    // The distribution includes its upper bound, hence n - 1: six names give indices 0 to 5.
    constexpr std::size_t n = std::size(ADVERTISERS);
    return ADVERTISERS[std::uniform_int_distribution<std::size_t>(0, n - 1)(_random)];
}

// Returns the part both formats share, so loading and showing need one code path. The reward event
// lies outside it and is raised on Rewarded directly.
FullscreenAdEvents& AdMediationStandIn::EventsOf(Kind kind) {
    return kind == Kind::Interstitial ? Interstitial : static_cast<FullscreenAdEvents&>(Rewarded);
}

const char* AdMediationStandIn::FormatOf(Kind kind) {
    return kind == Kind::Interstitial ? "INTER" : "REWARDED";
}

AdInfo AdMediationStandIn::Info(const std::string& adUnitId, const char* format, double revenue) const {
    AdInfo info;
    info.AdUnitIdentifier = adUnitId;
    info.Format = format;
    info.NetworkName = NETWORK;
    info.Revenue = revenue;
    return info;
}

// A call while initialisation is pending adds nothing, since the answer already scheduled serves
// it too. A missing key is only logged.
void AdMediationStandIn::InitializeSdk() {
    if (_initializing) return;
    if (_initialized) {
        // Asked again once up: it answers again, as the real SDK calls every new listener back.
        _timeline.After(0, [this] { OnSdkInitializedEvent.Raise(SdkConfiguration{"US", true}); });
        return;
    }
    if (_sdkKey.empty()) Log::Warning(TAG, "initialising without an SDK key; the real SDK would refuse");
    _initializing = true;
    _timeline.After(_sim.initLatency, [this] {
        // Both flags change before the event, so a handler that loads an ad straight away is
        // treated as initialised.
        _initializing = false;
        _initialized = true;
        SdkConfiguration config;
        config.CountryCode = "US";
        OnSdkInitializedEvent.Raise(config);
    });
}

// The outcome is fixed at the request, not at the answer. With an initialisation latency of 1 and
// a load latency of 0.5, a load requested at 0.8 still fails at 1.3, although the SDK came up at
// 1.
void AdMediationStandIn::Load(Kind kind, const std::string& adUnitId) {
    ++_loadRequests;
    const bool filled = _initialized && !adUnitId.empty() && Chance(_sim.fillRate);
    const bool initialized = _initialized;
    _timeline.After(_sim.loadLatency, [this, kind, adUnitId, filled, initialized] {
        auto& events = EventsOf(kind);
        if (!filled) {
            AdErrorInfo error;
            error.Code = initialized ? ERROR_NO_FILL : ERROR_NOT_INITIALIZED;
            error.Message = initialized ? "No Fill" : "the SDK is not initialised yet";
            events.OnAdLoadFailedEvent.Raise(adUnitId, error);
            return;
        }
        auto& ready = kind == Kind::Interstitial ? _readyInterstitials : _readyRewarded;
        // At most one ad is kept per unit; loading again before a show keeps the advertiser
        // already picked but still reports a load.
        if (!ready.count(adUnitId)) ready[adUnitId] = PickAdvertiser();
        events.OnAdLoadedEvent.Raise(adUnitId, Info(adUnitId, FormatOf(kind), -1));
    });
}

bool AdMediationStandIn::IsInterstitialReady(const std::string& adUnitId) const {
    return _readyInterstitials.count(adUnitId) != 0;
}

bool AdMediationStandIn::IsRewardedAdReady(const std::string& adUnitId) const {
    return _readyRewarded.count(adUnitId) != 0;
}

void AdMediationStandIn::ShowInterstitial(const std::string& adUnitId, const std::string& placement,
                                          const std::string&) {
    Show(Kind::Interstitial, adUnitId, placement);
}

void AdMediationStandIn::ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                        const std::string&) {
    Show(Kind::Rewarded, adUnitId, placement);
}

// Uses up the loaded ad, then checks for a reason to fail in order: nothing loaded, screen
// occupied, simulated failure. The random draw happens only when the first two do not apply.
void AdMediationStandIn::Show(Kind kind, const std::string& adUnitId, const std::string& placement) {
    auto& ready = kind == Kind::Interstitial ? _readyInterstitials : _readyRewarded;
    auto it = ready.find(adUnitId);
    const bool loaded = it != ready.end();
    // Copied out first, because erasing the entry invalidates the iterator.
    const std::string advertiser = loaded ? it->second : std::string();
    if (loaded) ready.erase(it); // an ad is shown once, whether or not it displays
    AdInfo info = Info(adUnitId, FormatOf(kind),
                       kind == Kind::Interstitial ? _sim.interstitialRevenue : _sim.rewardedRevenue);
    info.Placement = placement;
    info.CreativeIdentifier = "creative-" + std::to_string(++_creatives);
    std::string failure;
    if (!loaded)
        failure = "no ad is loaded for this ad unit";
    else if (_fullscreen)
        failure = "another full-screen ad is on screen";
    else if (Chance(_sim.displayFailureRate))
        failure = "the ad could not be displayed (simulated failure)";
    // A failed show leaves the full-screen slot alone, so an ad already on screen carries on
    // undisturbed.
    if (!failure.empty()) {
        _timeline.After(SHOW_LATENCY, [this, kind, adUnitId, info, failure] {
            AdErrorInfo error;
            error.Code = ERROR_DISPLAY;
            error.Message = failure;
            EventsOf(kind).OnAdDisplayFailedEvent.Raise(adUnitId, error, info);
        });
        return;
    }
    FullscreenView view;
    view.format = FormatOf(kind);
    view.adUnitId = adUnitId;
    view.advertiser = advertiser;
    view.duration = view.remaining = _sim.adDuration;
    // The slot is taken now, before the displayed event, so a second show within the latency fails
    // instead of overlapping.
    _fullscreen = view;
    _fullscreenInfo = info;
    _fullscreenKind = kind;
    _fullscreenStarted = _timeline.Now();
    const double duration = _sim.adDuration;
    // The countdown is scheduled from inside the display step, so it starts once the ad is up: a
    // duration of 5 ends about 5.05 after the show request.
    _timeline.After(SHOW_LATENCY, [this, kind, adUnitId, info, duration] {
        ++_impressions;
        auto& events = EventsOf(kind);
        events.OnAdDisplayedEvent.Raise(adUnitId, info);
        events.OnAdRevenuePaidEvent.Raise(adUnitId, info);
        _timeline.After(duration, [this] { EndCountdown(); });
    });
}

void AdMediationStandIn::EndCountdown() {
    if (!_fullscreen) return;
    _fullscreen->remaining = 0;
    _fullscreen->canClose = true;
    // Must come before Close, which empties the slot that PayReward reads.
    if (_fullscreenKind == Kind::Rewarded && _sim.rewardTiming == RewardTiming::BeforeClose) PayReward();
    if (_sim.ClosesByItself()) Close();
}

void AdMediationStandIn::PayReward() {
    if (!_fullscreen || _fullscreen->rewardPaid) return;
    // Marked before the event is raised, so a handler that leads back here cannot cause a second
    // payment.
    _fullscreen->rewardPaid = true;
    AdReward reward;
    reward.Label = "coins";
    reward.Amount = 1;
    Rewarded.OnAdReceivedRewardEvent.Raise(_fullscreen->adUnitId, reward, _fullscreenInfo);
}

// Refuses while the countdown runs or when no ad is up; the result tells whether an ad was closed.
bool AdMediationStandIn::CloseFullscreen() {
    if (!_fullscreen || !_fullscreen->canClose) return false;
    Close();
    return true;
}

void AdMediationStandIn::Close() {
    if (!_fullscreen) return;
    // Copies are taken and the slot freed before the hidden event, so its handler can show the
    // next ad at once. The delayed reward also uses these copies, as the slot may belong to
    // another ad by then.
    const FullscreenView view = *_fullscreen;
    const AdInfo info = _fullscreenInfo;
    const Kind kind = _fullscreenKind;
    _fullscreen.reset();
    EventsOf(kind).OnAdHiddenEvent.Raise(view.adUnitId, info);
    if (kind == Kind::Rewarded && _sim.rewardTiming == RewardTiming::AfterClose && !view.rewardPaid) {
        _timeline.After(_sim.rewardDelay, [this, view, info] {
            AdReward reward;
            reward.Label = "coins";
            reward.Amount = 1;
            Rewarded.OnAdReceivedRewardEvent.Raise(view.adUnitId, reward, info);
        });
    }
}

void AdMediationStandIn::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    // An existing banner keeps its entry, including whether it is visible; only the position
    // changes before a new load is requested.
    auto& banner = _banners[adUnitId];
    banner.position = position;
    LoadBanner(adUnitId);
}

void AdMediationStandIn::LoadBanner(const std::string& adUnitId) {
    ++_loadRequests;
    const bool filled = _initialized && !adUnitId.empty() && Chance(_sim.fillRate);
    _timeline.After(_sim.loadLatency, [this, adUnitId, filled] {
        auto it = _banners.find(adUnitId);
        if (it == _banners.end()) return; // destroyed meanwhile
        if (!filled) {
            AdErrorInfo error;
            error.Code = ERROR_NO_FILL;
            error.Message = "No Fill";
            Banner.OnAdLoadFailedEvent.Raise(adUnitId, error);
            // Banners retry by themselves, as the real SDK's auto-refresh does.
            it->second.refresh =
                _timeline.After(_sim.bannerRefresh, [this, adUnitId] { LoadBanner(adUnitId); });
            return;
        }
        it->second.loaded = true;
        it->second.advertiser = PickAdvertiser();
        Banner.OnAdLoadedEvent.Raise(adUnitId, Info(adUnitId, "BANNER", -1));
        // Covers a banner shown before its ad arrived. One still hidden earns nothing until
        // ShowBanner.
        if (it->second.visible) PayBanner(adUnitId);
    });
}

void AdMediationStandIn::PayBanner(const std::string& adUnitId) {
    auto it = _banners.find(adUnitId);
    // Checked again because the banner may have been hidden or destroyed between scheduling and
    // running.
    if (it == _banners.end() || !it->second.loaded || !it->second.visible) return;
    ++_impressions;
    AdInfo info = Info(adUnitId, "BANNER", _sim.bannerRevenue);
    info.CreativeIdentifier = "creative-" + std::to_string(++_creatives);
    Banner.OnAdRevenuePaidEvent.Raise(adUnitId, info);
    // Dropping the pending refresh before scheduling another keeps one payment chain per banner.
    // With a refresh of 30, a banner left visible pays at 0, 30, 60 and so on.
    _timeline.Cancel(it->second.refresh);
    it->second.refresh = _timeline.After(_sim.bannerRefresh, [this, adUnitId] { PayBanner(adUnitId); });
}

void AdMediationStandIn::ShowBanner(const std::string& adUnitId) {
    auto it = _banners.find(adUnitId);
    if (it == _banners.end()) {
        Log::Warning(TAG, "ShowBanner for ad unit '" + adUnitId + "', which has no banner; create it first");
        return;
    }
    // Repeated calls stop here, so showing a visible banner does not earn an extra impression.
    if (it->second.visible) return;
    it->second.visible = true;
    if (it->second.loaded) _timeline.After(0, [this, adUnitId] { PayBanner(adUnitId); });
}

void AdMediationStandIn::HideBanner(const std::string& adUnitId) {
    auto it = _banners.find(adUnitId);
    if (it == _banners.end()) return;
    it->second.visible = false;
    // For a loaded banner the handle is the next payment, which must stop. For one without an ad
    // it is the load retry, which goes on so that the banner can still fill while hidden.
    if (it->second.loaded) {
        _timeline.Cancel(it->second.refresh);
        it->second.refresh = 0;
    }
}

void AdMediationStandIn::DestroyBanner(const std::string& adUnitId) {
    auto it = _banners.find(adUnitId);
    if (it == _banners.end()) return;
    // The handle lives in the entry, so it is cancelled before the erase. A load still in flight
    // finds no entry and ends quietly.
    _timeline.Cancel(it->second.refresh);
    _banners.erase(it);
}

std::vector<AdMediationStandIn::BannerView> AdMediationStandIn::VisibleBanners() const {
    std::vector<BannerView> out;
    for (const auto& [id, b] : _banners)
        if (b.visible && b.loaded) out.push_back({id, b.position, b.advertiser});
    return out;
}

void AdMediationStandIn::Update() {
    // Due steps run first, so an ad that finished or closed in this frame is not given a new
    // remaining time below. The latency is subtracted because the countdown starts at display:
    // duration 5, started at 10, now 12.05 leaves 3.
    _timeline.Advance();
    if (_fullscreen && !_fullscreen->canClose)
        _fullscreen->remaining =
            std::max(0.0, _fullscreen->duration - (_timeline.Now() - _fullscreenStarted - SHOW_LATENCY));
}

} // namespace kw
