#pragma once
// The banner: made at the settings' position when created, shown and hidden on request, destroyed on
// Dispose. It reports ready whether or not the SDK has filled it.
#include "platform/services/IAdMediationService.h"
#include "sdk/ads/AdTypeBase.h"

namespace Quillfen {

class Banner : public AdTypeBase {
  public:
    Banner(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk);

    bool IsReady() override { return true; }
    bool Show() override;
    void Hide();
    void Dispose() override;
    void Release() override;

  private:
    const std::string& _adUnitID() const { return _settings->bannerAdUnitId(); }
    kw::IAdMediationService& _sdk;
};

} // namespace Quillfen
