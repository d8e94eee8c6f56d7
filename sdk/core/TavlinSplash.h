#pragma once
// The splash: while the publisher's logo fades in and out, the next scene loads behind it; at the fade's
// end that scene takes over, and later the splash canvas, kept across the switch, is removed. The fade
// animation calls OnFadeComplete and DestroyCanvas through its events.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kw {
class Animator;
class CanvasGroup;
namespace UI {
class Image;
}
} // namespace kw

namespace Quillfen {

class AsyncSceneTransfer;

class TavlinSplash : public kw::Component {
  public:
    const char* TypeName() const override { return "TavlinSplash"; }

    kw::Ref<AsyncSceneTransfer> _sceneTransfer; // the loader on the splash canvas object
    kw::Ref<kw::CanvasGroup> _canvasGroup;      // driven by the fade animation
    kw::Ref<kw::Animator> _fadeAnimator;        // plays the fade and sends its events
    kw::Ref<kw::UI::Image> _logoImage;          // shown by the animation

    void Awake() override;
    // The fade's end: the loaded scene may take over.
    void OnFadeComplete();
    // Removes the splash canvas and the assets nothing uses any more.
    void DestroyCanvas();
};

// TavlinSplash and AsyncSceneTransfer with their document fields, and the fade's two events.
void RegisterSplashTypes();

} // namespace Quillfen
