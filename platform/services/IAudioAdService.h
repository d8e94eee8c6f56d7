#pragma once
// The audio ad SDK: an audio ad played with a small logo on screen, placed either at a fixed screen place
// or pinned to a UI element's rectangle, and told when the application pauses.
#include "platform/services/Notification.h"

#include <memory>
#include <string>

namespace kw {

class Canvas;
class GameObject;
class RectTransform;

// The SDK's nine logo places; the middle row differs from the banner's.
enum class AudioLogoPosition : int {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

// One ad unit of the SDK. Main thread only.
class IAudioAdUnit {
  public:
    virtual ~IAudioAdUnit() = default;
    virtual void SetLogo(AudioLogoPosition position, int offsetX, int offsetY, int size) = 0;
    virtual bool IsAdAvailable() const = 0;
    virtual void ShowAd() = 0;
    virtual void CloseAd() = 0;
    // From now on the logo follows the rectangle; canvas may be null.
    virtual void LinkLogoToRectTransform(AudioLogoPosition position, RectTransform* rect, Canvas* canvas) = 0;
    virtual void Dispose() = 0;
};

class IAudioAdService {
  public:
    // The SDK's ad unit types.
    static constexpr int AUDIO_LOGO_AD_UNIT = 2;

    virtual ~IAudioAdService() = default;

    // Raised once, on the main thread, when Initialize has finished; handlers may add and remove others.
    Notification<> OnInitializationFinished;

    virtual std::unique_ptr<IAudioAdUnit> CreateAdUnit(int adUnitType) = 0;
    virtual void Initialize(const std::string& apiKey, const std::string& iosStoreId) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetGdprConsent(bool consent) = 0;
    virtual void SetDoNotSell(bool doNotSell, const std::string& consentString) = 0;
    virtual void SetIsChildDirected(bool childDirected) = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    // The scene object that carries the SDK's main-thread dispatcher (made on first use); null without a
    // scene.
    virtual GameObject* DispatcherObject() = 0;
};

} // namespace kw
