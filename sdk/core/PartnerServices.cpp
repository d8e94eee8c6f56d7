#include "sdk/core/PartnerServices.h"

#include <mutex>
#include <utility>

namespace Quillfen {

namespace {
std::mutex g_mutex;
std::shared_ptr<kw::IAnalyticsService> g_analytics;
std::shared_ptr<kw::IAttributionService> g_attribution;
std::shared_ptr<kw::ISocialService> g_social;

template <class T> void Store(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    std::shared_ptr<T> old;
    {
        std::lock_guard lock(g_mutex);
        old = std::exchange(slot, std::move(value));
    }
    // old is released outside the lock: a service's destructor may wait for its own worker thread.
}

template <class T> std::shared_ptr<T> Load(const std::shared_ptr<T>& slot) {
    std::lock_guard lock(g_mutex);
    return slot;
}
} // namespace

void PartnerServices::SetAnalytics(std::shared_ptr<kw::IAnalyticsService> analytics) {
    Store(g_analytics, std::move(analytics));
}
void PartnerServices::SetAttribution(std::shared_ptr<kw::IAttributionService> attribution) {
    Store(g_attribution, std::move(attribution));
}
void PartnerServices::SetSocial(std::shared_ptr<kw::ISocialService> social) {
    Store(g_social, std::move(social));
}

void PartnerServices::Clear() {
    SetAnalytics(nullptr);
    SetAttribution(nullptr);
    SetSocial(nullptr);
}

std::shared_ptr<kw::IAnalyticsService> PartnerServices::Analytics() {
    return Load(g_analytics);
}
std::shared_ptr<kw::IAttributionService> PartnerServices::Attribution() {
    return Load(g_attribution);
}
std::shared_ptr<kw::ISocialService> PartnerServices::Social() {
    return Load(g_social);
}

} // namespace Quillfen
