#pragma once
// Pins the audio logo to this UI element's rectangle: at once when the audio ad SDK is ready, else when it
// reports that it has initialised; then it removes itself.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/services/IAudioAdService.h"
#include "platform/services/Notification.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Quillfen {

class AudioLogoAnchor : public kw::Component {
  public:
    const char* TypeName() const override { return "AudioLogoAnchor"; }

    kw::AudioLogoPosition _anchor = kw::AudioLogoPosition::TopLeft;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    // The nearest canvas at or above an object, or null.
    static kw::Canvas* NearestCanvas(kw::GameObject* go);

  private:
    void LinkLogoToUiRect();

    kw::Ref<kw::RectTransform> _rt;
    kw::Ref<kw::Canvas> _canvas;
    // The link on the audio SDK's initialisation-finished notification, while waiting for it.
    kw::Subscription _onSdkInitialized;
};

} // namespace Quillfen
