/*
 * Starts the in-game ad SDK on construction and terminates it on Dispose or Release. The camera is
 * handed over after initialisation.
 */
#include "sdk/ads/InGameAds.h"

#include "sdk/ads/AdLog.h"
#include "sdk/ads/AdsManager.h"

namespace Quillfen {

InGameAds::InGameAds(std::shared_ptr<AdSettings> settings, kw::Camera* mainCamera, kw::IInGameAdService& sdk)
    : _settings(std::move(settings)), _sdk(sdk) {
    AdLog::Message("[TAVLIN] Initializing InGameAds");
    kw::InGameUserData userData;
    userData.age = kw::InGameAgeSegment::Unknown;
    userData.gender = kw::InGameGender::Unknown;
    // Consent is passed inverted, so false gives true here. It is read once, and a later change
    // does not reach this session.
    _sdk.Initialize(_settings->inGameAdsApiKey_Android, kw::InGamePlatformMode::Mobile,
                    !AdsManager::HAS_USER_CONSENT, userData, {});
    _sdk.SetCamera(mainCamera);
}

void InGameAds::Dispose() {
    AdLog::Message("[TAVLIN] Terminating InGameAds");
    Release();
}

void InGameAds::Release() {
    _sdk.Terminate();
}

} // namespace Quillfen
