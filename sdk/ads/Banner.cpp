#include "sdk/ads/Banner.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdLog.h"

namespace Quillfen {

Banner::Banner(std::shared_ptr<AdSettings> settings) : AdTypeBase(std::move(settings)) {
    AdLog::Message("[TAVLIN] Createing Banner Ad");
    if (auto sdk = kw::ServiceRegistry::AdMediation())
        sdk->CreateBanner(_adUnitID(), _settings->bannerPosition);
    else
        AdLog::Error("[TAVLIN] No ad mediation service is set; the banner is never shown");
    if (_settings->showBannerOnLoad) Show();
}

bool Banner::Show() {
    AdLog::Message("[TAVLIN] Show Banner");
    if (auto sdk = kw::ServiceRegistry::AdMediation()) sdk->ShowBanner(_adUnitID());
    return true;
}

void Banner::Hide() {
    AdLog::Message("[TAVLIN] Hide Banner");
    if (auto sdk = kw::ServiceRegistry::AdMediation()) sdk->HideBanner(_adUnitID());
}

void Banner::Dispose() {
    AdLog::Message("[TAVLIN] Disposing Banner Ad");
    Hide();
    if (auto sdk = kw::ServiceRegistry::AdMediation()) sdk->DestroyBanner(_adUnitID());
}

void Banner::Release() {
    if (auto sdk = kw::ServiceRegistry::AdMediation()) {
        sdk->HideBanner(_adUnitID());
        sdk->DestroyBanner(_adUnitID());
    }
}

} // namespace Quillfen
