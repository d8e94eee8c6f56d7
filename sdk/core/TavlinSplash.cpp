#include "sdk/core/TavlinSplash.h"

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "sdk/core/AsyncSceneTransfer.h"

namespace Quillfen {

namespace {
constexpr const char* TAG = "TavlinSplash";
}

void TavlinSplash::Awake() {
    if (!_sceneTransfer) {
        kw::Log::Error(TAG, "_sceneTransfer is not set: the splash cannot hand over to the game", Path());
        return;
    }
    // The canvas stays over the next scene until DestroyCanvas, so the switch never shows a bare frame.
    kw::SceneManager::DontDestroyOnLoad(_sceneTransfer->gameObject());
}

void TavlinSplash::OnFadeComplete() {
    if (_sceneTransfer) _sceneTransfer->Transfer();
}

void TavlinSplash::DestroyCanvas() {
    AsyncSceneTransfer* transfer = _sceneTransfer.Get();
    if (!transfer) return;
    // Should the canvas go before the fade's end was heard, the held load must still be let through, or
    // the player would stay on an empty splash.
    transfer->Transfer();
    kw::Destroy(transfer->gameObject());
    kw::Resources::UnloadUnusedAssets();
}

void RegisterSplashTypes() {
    kw::ComponentRegistry::Register<AsyncSceneTransfer>("AsyncSceneTransfer")
        .Field("_targetSceneIndex", &AsyncSceneTransfer::_targetSceneIndex);
    kw::ComponentRegistry::Register<TavlinSplash>("TavlinSplash")
        .Field("_sceneTransfer", &TavlinSplash::_sceneTransfer)
        .Field("_canvasGroup", &TavlinSplash::_canvasGroup)
        .Field("_fadeAnimator", &TavlinSplash::_fadeAnimator)
        .Field("_logoImage", &TavlinSplash::_logoImage);
    // Events add a receiver at each registration; one each, however often the types are registered.
    static const bool events = [] {
        kw::AnimationEvents::Register<TavlinSplash>("OnFadeComplete", &TavlinSplash::OnFadeComplete);
        kw::AnimationEvents::Register<TavlinSplash>("DestroyCanvas", &TavlinSplash::DestroyCanvas);
        return true;
    }();
    (void)events;
}

} // namespace Quillfen
