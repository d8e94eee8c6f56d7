#pragma once
// The audio-logo ad: starts the audio ad SDK with the settings' key, passes it the privacy values once it
// has initialised, and shows, hides and places the logo.
#include "platform/engine/Component.h"
#include "platform/services/IAudioAdService.h"
#include "sdk/ads/AdTypeBase.h"

namespace Quillfen {

class AudioLogoAd : public AdTypeBase {
  public:
    // Passes the application's pause and resume to the audio ad SDK; lives on the SDK's dispatcher object.
    class ApplicationLifecycleTracker : public kw::Component {
      public:
        const char* TypeName() const override { return "ApplicationLifecycleTracker"; }
        void OnApplicationPause(bool paused) override;
        // The SDK whose dispatcher object carries this tracker, so it outlives the tracker.
        kw::IAudioAdService* _sdk = nullptr;
    };

    AudioLogoAd(std::shared_ptr<AdSettings> settings, kw::IAudioAdService& sdk);
    ~AudioLogoAd() override;

    bool IsReady() override;
    bool Show() override;
    void Hide();
    void LinkLogoToUiRect(kw::AudioLogoPosition position, kw::RectTransform* rect, kw::Canvas* canvas);
    void Dispose() override;
    void Release() override { Dispose(); }

  private:
    void OnInitialized();

    kw::IAudioAdService& _sdk;
    std::unique_ptr<kw::IAudioAdUnit> _adUnit;
    // OnInitialized on the SDK's initialisation-finished notification, until it has run.
    kw::Subscription _onSdkInitialized;
};

} // namespace Quillfen
