/*
 * Passes banner requests to the mediation SDK under the ad unit id from the settings. Creation may
 * show the banner at once, and no visibility is tracked here, so repeated calls go straight
 * through to the SDK.
 */
#include "sdk/ads/Banner.h"

#include "sdk/ads/AdLog.h"

namespace Quillfen {

Banner::Banner(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk)
    : AdTypeBase(std::move(settings)), _sdk(sdk) {
    AdLog::Message("[TAVLIN] Createing Banner Ad");
    _sdk.CreateBanner(_adUnitID(), _settings->bannerPosition);
    if (_settings->showBannerOnLoad) Show();
}

bool Banner::Show() {
    AdLog::Message("[TAVLIN] Show Banner");
    _sdk.ShowBanner(_adUnitID());
    return true;
}

void Banner::Hide() {
    AdLog::Message("[TAVLIN] Hide Banner");
    _sdk.HideBanner(_adUnitID());
}

void Banner::Dispose() {
    AdLog::Message("[TAVLIN] Disposing Banner Ad");
    Hide();
    _sdk.DestroyBanner(_adUnitID());
}

// Same SDK steps as Dispose, hiding before destroying, but without its log lines.
void Banner::Release() {
    _sdk.HideBanner(_adUnitID());
    _sdk.DestroyBanner(_adUnitID());
}

} // namespace Quillfen
