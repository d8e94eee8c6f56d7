/*
 * Plays the part of an audio ad network: Initialize makes it ready after a latency, CreateAdUnit
 * hands out units, and ShowAd marks a unit's logo as playing for a set time. Each unit shares a
 * LogoState with this class, which the unit changes and Logos and PlayingLogo hand out read-only.
 * Delays run on _timeline, which Update advances, so Update has to be called regularly.
 */
#include "platform/standins/AudioAdStandIn.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace kw {

namespace {
constexpr const char* TAG = "AudioAdStandIn";
}

class AudioAdStandIn::Unit : public IAudioAdUnit {
  public:
    Unit(AudioAdStandIn& sdk, std::shared_ptr<LogoState> state) : _sdk(sdk), _state(std::move(state)) {}
    // Someone who got the state from Logos may still hold it, so it is marked as gone and not just
    // released.
    ~Unit() override { _state->disposed = true; }

    void SetLogo(AudioLogoPosition position, int offsetX, int offsetY, int size) override {
        _state->fixed = true;
        _state->position = position;
        _state->offsetX = offsetX;
        _state->offsetY = offsetY;
        _state->size = size;
        // A fixed place replaces an earlier link to a rectangle; the last of SetLogo and
        // LinkLogoToRectTransform wins.
        _state->rect.Reset();
    }
    // A unit that is already playing has no ad to offer, so a second ShowAd is refused until the
    // first ends or is closed.
    bool IsAdAvailable() const override { return !_state->disposed && _sdk._initialized && !_state->playing; }
    void ShowAd() override {
        if (!IsAdAvailable()) {
            Log::Warning(TAG, "ShowAd without an available ad is ignored");
            return;
        }
        _state->playing = true;
        ++_state->shows;
        _state->playUntil = _sdk._timeline.Now() + _sdk._sim.audioLogoDuration;
        if (_sdk.onJingle) _sdk.onJingle();
        // The timer holds the state weakly: it neither keeps a destroyed unit's state alive nor
        // touches it once freed.
        std::weak_ptr<LogoState> weak = _state;
        _sdk._timeline.After(_sdk._sim.audioLogoDuration, [weak] {
            if (auto s = weak.lock()) s->playing = false;
        });
    }
    void CloseAd() override { _state->playing = false; }
    void LinkLogoToRectTransform(AudioLogoPosition position, RectTransform* rect, Canvas* canvas) override {
        _state->fixed = false;
        _state->position = position;
        _state->rect = rect;
        _state->canvas = canvas;
        if (!rect) Log::Warning(TAG, "LinkLogoToRectTransform without a rectangle: the logo is not shown");
    }
    void Dispose() override {
        // Nothing sets disposed back to false, so a disposed unit stays without an ad for good.
        _state->disposed = true;
        _state->playing = false;
    }

  private:
    AudioAdStandIn& _sdk;
    std::shared_ptr<LogoState> _state;
};

AudioAdStandIn::AudioAdStandIn(AdNetworkSimulation simulation, ServiceTimeline::Clock clock)
    : _sim(simulation), _timeline(std::move(clock)), _random(simulation.seed) {}

std::unique_ptr<IAudioAdUnit> AudioAdStandIn::CreateAdUnit(int adUnitType) {
    auto state = std::make_shared<LogoState>();
    state->adUnitType = adUnitType;
    if (adUnitType != AUDIO_LOGO_AD_UNIT)
        Log::Warning(TAG,
                     "ad unit type " + std::to_string(adUnitType) + " is not offered; it never has an ad");
    _logos.push_back(state);
    return std::make_unique<Unit>(*this, std::move(state));
}

void AudioAdStandIn::Initialize(const std::string& apiKey, const std::string& iosStoreId) {
    ++_initializeCalls;
    _apiKey = apiKey;
    _storeId = iosStoreId;
    // A repeated call still counts and replaces the key and store id, but starts no second timer,
    // so OnInitializationFinished is not raised again.
    if (_initialized || _initializing) return;
    _initializing = true;
    _timeline.After(_sim.initLatency, [this] {
        // Both flags change before the event, so a handler that asks IsInitialized or shows an ad
        // at once finds the service ready.
        _initializing = false;
        _initialized = true;
        OnInitializationFinished.Raise();
    });
}

void AudioAdStandIn::SetDoNotSell(bool doNotSell, const std::string& consentString) {
    _doNotSell = doNotSell;
    _consentString = consentString;
}

void AudioAdStandIn::OnApplicationPause(bool paused) {
    _paused = paused;
    // Pausing ends what plays; resuming does not start it again.
    if (paused)
        for (auto& weak : _logos)
            if (auto s = weak.lock()) s->playing = false;
}

GameObject* AudioAdStandIn::DispatcherObject() {
    if (!_dispatcher) {
        GameObject* go = SceneManager::GetActiveScene()->CreateGameObject(DISPATCHER_OBJECT);
        // Keeps the object through scene changes, so later calls can return the same one.
        SceneManager::DontDestroyOnLoad(go);
        _dispatcher = go;
    }
    return _dispatcher.Get();
}

void AudioAdStandIn::Update() {
    _timeline.Advance();
    // Sweeping after Advance also removes units that a timer callback has just disposed of.
    std::erase_if(_logos, [](const std::weak_ptr<LogoState>& w) {
        auto s = w.lock();
        return !s || s->disposed;
    });
}

std::vector<std::shared_ptr<const AudioAdStandIn::LogoState>> AudioAdStandIn::Logos() const {
    std::vector<std::shared_ptr<const LogoState>> out;
    // Disposed units stay in _logos until the next Update, so they are filtered here too.
    for (auto& weak : _logos)
        if (auto s = weak.lock(); s && !s->disposed) out.push_back(s);
    return out;
}

std::shared_ptr<const AudioAdStandIn::LogoState> AudioAdStandIn::PlayingLogo() const {
    // Units are appended as they are made, so walking backwards finds the newest first: with the
    // first and third of three playing, the third is returned.
    for (auto it = _logos.rbegin(); it != _logos.rend(); ++it)
        if (auto s = it->lock(); s && !s->disposed && s->playing) return s;
    return nullptr;
}

} // namespace kw
