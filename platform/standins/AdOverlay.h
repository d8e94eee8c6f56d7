#pragma once
// What a person sees of the ad stand-ins, drawn on the UI's top layer above every canvas: the full-screen
// ad (a made-up advertiser's card, its countdown, the close button once it may close), the banner at its
// place, and the audio logo where it was put, with a short jingle when it starts.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <memory>

namespace kw {

class AdMediationStandIn;
class AudioAdStandIn;
class Canvas;
namespace UI {
class Button;
}

class AdOverlay : public Component {
  public:
    const char* TypeName() const override { return "AdOverlay"; }

    // Makes the overlay under the top layer for the two stand-ins (either may be null), once per run.
    static AdOverlay* Create(std::shared_ptr<AdMediationStandIn> mediation,
                             std::shared_ptr<AudioAdStandIn> audio);

    void LateUpdate() override;

    // For tests and screenshots: what is shown now.
    bool FullscreenShown() const;
    bool BannerShown() const;
    bool AudioLogoShown() const;
    // Presses the close button (as a tap on it does); false when it is not shown.
    bool PressClose();

  private:
    void Build();
    void UpdateFullscreen();
    void UpdateBanner();
    void UpdateAudioLogo();

    std::weak_ptr<AdMediationStandIn> _mediation;
    std::weak_ptr<AudioAdStandIn> _audio;
    Ref<GameObject> _fullscreen, _banner, _logo, _close;
    Ref<UI::Image> _backdrop, _hero, _heroMark, _ring;
    Ref<UI::Text> _advertiser, _tagline, _product, _initial, _countdown, _kind, _bannerText, _bannerTagline,
        _bannerTag;
    Ref<RectTransform> _bannerRect, _logoRect;
    Ref<UI::Button> _closeButton;
    std::string _shownAdvertiser;
    AudioSource _jingle;
};

} // namespace kw
