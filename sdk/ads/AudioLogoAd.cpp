/*
 * Runs the audio logo through one ad unit of the audio ad SDK. The constructor makes and places
 * the unit, then starts the SDK; consent values follow when the SDK reports that it has
 * initialised. Show, hide and link requests go to the unit while it exists, and Dispose gives it
 * up.
 */
#include "sdk/ads/AudioLogoAd.h"

#include "platform/engine/GameObject.h"
#include "sdk/ads/AdLog.h"
#include "sdk/ads/AdsManager.h"

namespace Quillfen {

void AudioLogoAd::ApplicationLifecycleTracker::OnApplicationPause(bool paused) {
    AdLog::Message(std::string("[TAVLIN] AudioLogo application pause: ") + (paused ? "paused" : "resumed"));
    if (_sdk) _sdk->OnApplicationPause(paused);
}

AudioLogoAd::AudioLogoAd(std::shared_ptr<AdSettings> settings, kw::IAudioAdService& sdk)
    : AdTypeBase(std::move(settings)), _sdk(sdk) {
    _adUnit = _sdk.CreateAdUnit(kw::IAudioAdService::AUDIO_LOGO_AD_UNIT);
    if (_adUnit && _settings->UsesLegacyAudioLogo()) {
        const LegacyAudioLogo& legacy = *_settings->legacyAudioLogo;
        _adUnit->SetLogo(legacy.logoAnchor, legacy.logoOffset.x, legacy.logoOffset.y, legacy.logoSize);
    }
    // Subscribed before Initialize, so a report raised during that call still reaches
    // OnInitialized.
    _onSdkInitialized = _sdk.OnInitializationFinished.Add([this] { OnInitialized(); });
    _sdk.Initialize(_settings->audioLogoAPIKey_Android, _settings->storeID);
}

AudioLogoAd::~AudioLogoAd() = default;

void AudioLogoAd::OnInitialized() {
    // Dropping the subscription first makes this a one-time step: a repeated report would
    // otherwise add a second tracker to the dispatcher.
    _onSdkInitialized.Reset();
    if (kw::GameObject* dispatcher = _sdk.DispatcherObject())
        dispatcher->AddComponent<ApplicationLifecycleTracker>()->_sdk = &_sdk;
    _sdk.SetGdprConsent(AdsManager::HAS_USER_CONSENT);
    // The do-not-sell flag is the inverse of consent: with HAS_USER_CONSENT false it is passed as
    // true.
    _sdk.SetDoNotSell(!AdsManager::HAS_USER_CONSENT, AdsManager::US_PRIVACY_STRING);
    _sdk.SetIsChildDirected(false);
}

// Tells whether the SDK has initialised, not whether a logo can be shown; Show can still return
// false after this returned true.
bool AudioLogoAd::IsReady() {
    if (_sdk.IsInitialized()) return true;
    AdLog::Message("[TAVLIN] AudioLogo is not initialized");
    return false;
}

bool AudioLogoAd::Show() {
    if (_adUnit && _adUnit->IsAdAvailable()) {
        AdLog::Message("[TAVLIN] Show AudioLogo");
        _adUnit->ShowAd();
        return true;
    }
    AdLog::Message("[TAVLIN] AudioLogo Ad Unit is not available yet");
    return false;
}

void AudioLogoAd::Hide() {
    AdLog::Message("[TAVLIN] Hide AudioLogo");
    if (_adUnit) _adUnit->CloseAd();
}

void AudioLogoAd::LinkLogoToUiRect(kw::AudioLogoPosition position, kw::RectTransform* rect,
                                   kw::Canvas* canvas) {
    if (_settings->UsesLegacyAudioLogo()) {
        AdLog::Message("[TAVLIN] Using legacy AudioLogo positioning! Do not use AudioLogoAnchor");
        return;
    }
    if (_adUnit) _adUnit->LinkLogoToRectTransform(position, rect, canvas);
}

void AudioLogoAd::Dispose() {
    if (_adUnit) _adUnit->Dispose();
    // With the unit gone, Show returns false, Hide merely logs and a second Dispose does nothing.
    _adUnit.reset();
}

} // namespace Quillfen
