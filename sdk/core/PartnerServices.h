#pragma once
// Service Locator for the partner SDKs the facades talk to. The app sets the real services (or the
// stand-ins) before the bootstrap starts them; tests set stand-ins with the failures they need.
#include "platform/services/IAnalyticsService.h"
#include "platform/services/IAttributionService.h"
#include "platform/services/ISocialService.h"

#include <memory>

namespace Quillfen {

// Thread-safe: the analytics check answers on a worker thread while the main thread sends events.
class PartnerServices {
  public:
    PartnerServices() = delete;

    static void SetAnalytics(std::shared_ptr<kw::IAnalyticsService> analytics);
    static void SetAttribution(std::shared_ptr<kw::IAttributionService> attribution);
    static void SetSocial(std::shared_ptr<kw::ISocialService> social);
    // Forgets all three.
    static void Clear();

    // Empty when none was set.
    static std::shared_ptr<kw::IAnalyticsService> Analytics();
    static std::shared_ptr<kw::IAttributionService> Attribution();
    static std::shared_ptr<kw::ISocialService> Social();
};

} // namespace Quillfen
