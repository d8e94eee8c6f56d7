#pragma once
// In-game ad stand-in: once started it has boards to show in the 3D scene, drawn for the camera it was
// given; it records what it was started with for the overlay and for tests.
#include "platform/engine/Ref.h"
#include "platform/render/Camera.h"
#include "platform/services/IInGameAdService.h"

namespace kw {

class InGameAdStandIn : public IInGameAdService {
  public:
    void Initialize(const std::string& apiKey, InGamePlatformMode mode, bool restrictUserData,
                    const InGameUserData& userData, const std::vector<std::string>& localFeatures) override;
    void SetCamera(Camera* camera) override { _camera = camera; }
    void Terminate() override;

    bool Running() const { return _running; }
    Camera* CurrentCamera() const { return _camera.Get(); }
    const std::string& ApiKey() const { return _apiKey; }
    InGamePlatformMode Mode() const { return _mode; }
    bool RestrictUserData() const { return _restrictUserData; }
    const InGameUserData& UserData() const { return _userData; }
    int Sessions() const { return _sessions; }
    int Terminations() const { return _terminations; }

  private:
    Ref<Camera> _camera;
    std::string _apiKey;
    InGamePlatformMode _mode = InGamePlatformMode::Mobile;
    bool _restrictUserData = true, _running = false;
    InGameUserData _userData;
    int _sessions = 0, _terminations = 0;
};

} // namespace kw
