/*
 * Gives the audio logo the rectangle of the UI element it sits on. Awake finds the rectangle and
 * canvas, Start tries to link through the ad facade, and a failed try waits for the SDK's report
 * if one can still come. The anchor destroys itself once it has linked or given up.
 */
#include "sdk/ads/AudioLogoAnchor.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "sdk/ads/AdLog.h"
#include "sdk/ads/AdsManager.h"

namespace Quillfen {

// The walk begins at the object itself, so its own canvas wins over a parent's; a null object
// gives null.
kw::Canvas* AudioLogoAnchor::NearestCanvas(kw::GameObject* go) {
    for (kw::Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<kw::Canvas>()) return canvas;
    return nullptr;
}

void AudioLogoAnchor::Awake() {
    _rt = GetComponent<kw::RectTransform>();
    _canvas = NearestCanvas(gameObject());
    if (!_canvas) AdLog::Error("[TAVLIN] AudioLogoAnchor must be a descendant of Canvas!");
}

void AudioLogoAnchor::Start() {
    if (AdsManager::LinkLogoToUiRect(_anchor, _rt.Get(), _canvas.Get())) {
        kw::Destroy(this);
        return;
    }
    const AdServices& services = AdsManager::Services();
    kw::IAudioAdService& sdk = *services.audio;
    if (services.audioMissing || sdk.IsInitialized()) {
        // The SDK's initialised notification has passed (or will never come): waiting for it would wait
        // for ever, so say so and go.
        AdLog::Warning(
            "[TAVLIN] AudioLogoAnchor could not link the logo and the audio ad SDK will not report "
            "again; the anchor at " +
            Path() + " is removed without linking");
        kw::Destroy(this);
        return;
    }
    _onSdkInitialized = sdk.OnInitializationFinished.Add([this] { LinkLogoToUiRect(); });
}

// The second try is the last: the anchor goes whatever the facade answers.
void AudioLogoAnchor::LinkLogoToUiRect() {
    AdsManager::LinkLogoToUiRect(_anchor, _rt.Get(), _canvas.Get());
    kw::Destroy(this);
}

void AudioLogoAnchor::OnDisable() {
    _onSdkInitialized.Reset();
}

} // namespace Quillfen
