#pragma once
// One session of the in-game ad SDK, started with the settings' key for a camera.
#include "platform/services/IInGameAdService.h"
#include "sdk/ads/AdSettings.h"

#include <memory>

namespace kw {
class Camera;
}

namespace Quillfen {

class InGameAds {
  public:
    InGameAds(std::shared_ptr<AdSettings> settings, kw::Camera* mainCamera, kw::IInGameAdService& sdk);
    InGameAds(const InGameAds&) = delete;
    InGameAds& operator=(const InGameAds&) = delete;
    void Dispose();
    // Ends the session without the log line, for the end of a run.
    void Release();

  private:
    std::shared_ptr<AdSettings> _settings;
    kw::IInGameAdService& _sdk;
};

} // namespace Quillfen
