#include "sdk/ads/InGameAds.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdLog.h"
#include "sdk/ads/AdsManager.h"

namespace Quillfen {

InGameAds::InGameAds(std::shared_ptr<AdSettings> settings, kw::Camera* mainCamera)
    : _settings(std::move(settings)) {
    AdLog::Message("[TAVLIN] Initializing InGameAds");
    auto sdk = kw::ServiceRegistry::InGameAds();
    if (!sdk) {
        AdLog::Error("[TAVLIN] No in-game ad service is set; no in-game ads are shown");
        return;
    }
    kw::InGameUserData userData;
    userData.age = kw::InGameAgeSegment::Unknown;
    userData.gender = kw::InGameGender::Unknown;
    sdk->Initialize(_settings->inGameAdsApiKey_Android, kw::InGamePlatformMode::Mobile,
                    !AdsManager::HAS_USER_CONSENT, userData, {});
    sdk->SetCamera(mainCamera);
}

void InGameAds::Dispose() {
    AdLog::Message("[TAVLIN] Terminating InGameAds");
    Release();
}

void InGameAds::Release() {
    if (auto sdk = kw::ServiceRegistry::InGameAds()) sdk->Terminate();
}

} // namespace Quillfen
