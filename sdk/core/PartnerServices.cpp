/*
 * Hands its calls on to the platform's service registry and keeps no state of its own, so a
 * service set through the registry directly is seen here too. Getters return a shared pointer, so
 * a caller that holds it keeps the service alive while using it.
 */
#include "sdk/core/PartnerServices.h"

#include "platform/services/ServiceRegistry.h"

#include <utility>

namespace Quillfen {

// The slots are the platform's registry's, so the executable sets each service once for every facade.
void PartnerServices::SetAnalytics(std::shared_ptr<kw::IAnalyticsService> analytics) {
    kw::ServiceRegistry::SetAnalytics(std::move(analytics));
}
void PartnerServices::SetAttribution(std::shared_ptr<kw::IAttributionService> attribution) {
    kw::ServiceRegistry::SetAttribution(std::move(attribution));
}
void PartnerServices::SetSocial(std::shared_ptr<kw::ISocialService> social) {
    kw::ServiceRegistry::SetSocial(std::move(social));
}

// Empties these three slots only; the registry's ad mediation service stays set.
void PartnerServices::Clear() {
    SetAnalytics(nullptr);
    SetAttribution(nullptr);
    SetSocial(nullptr);
}

std::shared_ptr<kw::IAnalyticsService> PartnerServices::Analytics() { return kw::ServiceRegistry::Analytics(); }
std::shared_ptr<kw::IAttributionService> PartnerServices::Attribution() {
    return kw::ServiceRegistry::Attribution();
}
std::shared_ptr<kw::ISocialService> PartnerServices::Social() { return kw::ServiceRegistry::Social(); }

} // namespace Quillfen
