#pragma once
// Audio ad stand-in: starts after a latency, then offers an audio logo ad that plays a short jingle with a
// logo on screen, at a fixed screen place or pinned to a UI rectangle. It keeps what is on screen for the
// overlay that draws it.
#include "platform/engine/Ref.h"
#include "platform/standins/AdNetworkSimulation.h"
#include "platform/services/IAudioAdService.h"
#include "platform/standins/ServiceTimeline.h"

#include <memory>
#include <random>
#include <vector>

namespace kw {

class AudioAdStandIn : public IAudioAdService {
  public:
    static constexpr const char* DISPATCHER_OBJECT = "AudioAdMainThreadDispatcher";

    // Where the logo of one ad unit is, and whether it plays; the overlay reads it every frame.
    struct LogoState {
        int adUnitType = 0;
        bool disposed = false;
        bool playing = false;
        double playUntil = 0;
        bool fixed = false; // placed by SetLogo
        AudioLogoPosition position = AudioLogoPosition::TopLeft;
        int offsetX = 0, offsetY = 0, size = 64;
        Ref<RectTransform> rect; // set by LinkLogoToRectTransform
        Ref<Canvas> canvas;
        int shows = 0;
    };

    explicit AudioAdStandIn(AdNetworkSimulation simulation = {}, ServiceTimeline::Clock clock = {});

    std::unique_ptr<IAudioAdUnit> CreateAdUnit(int adUnitType) override;
    void Initialize(const std::string& apiKey, const std::string& iosStoreId) override;
    bool IsInitialized() const override { return _initialized; }
    void SetGdprConsent(bool consent) override { _gdprConsent = consent; }
    void SetDoNotSell(bool doNotSell, const std::string& consentString) override;
    void SetIsChildDirected(bool childDirected) override { _childDirected = childDirected; }
    void OnApplicationPause(bool paused) override;
    GameObject* DispatcherObject() override;

    void Update();
    void SetSimulation(const AdNetworkSimulation& simulation) { _sim = simulation; }

    // Live ad units, in the order they were made.
    std::vector<std::shared_ptr<const LogoState>> Logos() const;
    // The newest live unit that is playing, or null; asked every frame, so it makes no list.
    std::shared_ptr<const LogoState> PlayingLogo() const;
    // Called when a logo starts to play, so the host can sound the jingle.
    std::function<void()> onJingle;

    const std::string& ApiKey() const { return _apiKey; }
    const std::string& StoreId() const { return _storeId; }
    bool GdprConsent() const { return _gdprConsent; }
    bool DoNotSellFlag() const { return _doNotSell; }
    const std::string& ConsentString() const { return _consentString; }
    bool ChildDirected() const { return _childDirected; }
    bool Paused() const { return _paused; }
    int InitializeCalls() const { return _initializeCalls; }

  private:
    class Unit;
    friend class Unit;

    AdNetworkSimulation _sim;
    ServiceTimeline _timeline;
    std::mt19937 _random;
    std::vector<std::weak_ptr<LogoState>> _logos;
    Ref<GameObject> _dispatcher;
    std::string _apiKey, _storeId, _consentString;
    bool _initialized = false, _initializing = false;
    bool _gdprConsent = false, _doNotSell = false, _childDirected = true, _paused = false;
    int _initializeCalls = 0;
};

} // namespace kw
