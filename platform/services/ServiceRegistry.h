#pragma once
// Service Locator for the outside SDKs: the executable puts the real services or the stand-ins here, the
// SDK layer finds them here. Each slot may be empty; the caller logs and answers neutrally then.
#include "platform/services/IAdMediationService.h"
#include "platform/services/IAnalyticsService.h"
#include "platform/services/IAttributionService.h"
#include "platform/services/IAudioAdService.h"
#include "platform/services/IHaptics.h"
#include "platform/services/IInGameAdService.h"
#include "platform/services/IReviewService.h"
#include "platform/services/ISocialService.h"
#include "platform/services/JavaBridge.h"

#include <functional>
#include <memory>

namespace kw {

// The slots are thread-safe (the analytics check answers on a worker); the pumps are main thread only.
class ServiceRegistry {
  public:
    ServiceRegistry() = delete;

    static void SetAdMediation(std::shared_ptr<IAdMediationService> service);
    static void SetAudioAds(std::shared_ptr<IAudioAdService> service);
    static void SetInGameAds(std::shared_ptr<IInGameAdService> service);
    static void SetAnalytics(std::shared_ptr<IAnalyticsService> service);
    static void SetAttribution(std::shared_ptr<IAttributionService> service);
    static void SetSocial(std::shared_ptr<ISocialService> service);
    static void SetJavaBridge(std::shared_ptr<JavaBridge> bridge);
    static void SetReview(std::shared_ptr<IReviewService> service);
    static void SetHaptics(std::shared_ptr<IHaptics> haptics);

    static std::shared_ptr<IAdMediationService> AdMediation();
    static std::shared_ptr<IAudioAdService> AudioAds();
    static std::shared_ptr<IInGameAdService> InGameAds();
    static std::shared_ptr<IAnalyticsService> Analytics();
    static std::shared_ptr<IAttributionService> Attribution();
    static std::shared_ptr<ISocialService> Social();
    static std::shared_ptr<JavaBridge> Bridge();
    static std::shared_ptr<IReviewService> Review();
    static std::shared_ptr<IHaptics> Haptics();

    // Work the frame runs once per frame for the services (stand-ins deliver their answers there).
    // Returns an id for RemovePump.
    static int AddPump(std::function<void()> pump);
    static void RemovePump(int id);
    // Main thread, once per frame.
    static void Update();

    // Empties every slot and drops every pump.
    static void Clear();
};

} // namespace kw
