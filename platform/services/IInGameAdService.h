#pragma once
// The in-game ad SDK: ad boards placed in the 3D scene, drawn for the one camera it is given.
#include <string>
#include <vector>

namespace kw {

class Camera;

enum class InGameAgeSegment { Under18 = 0, Age18To24 = 1, Age25To44 = 2, Over45 = 3, Unknown = 4 };
enum class InGameGender { Male = 0, Female = 1, Other = 2, Prefer_Not_Say = 3, Unknown = 4 };
enum class InGamePlatformMode { Mobile = 0, AugmentedReality = 1, VirtualReality = 2 };

struct InGameUserData {
    InGameAgeSegment age = InGameAgeSegment::Unknown;
    InGameGender gender = InGameGender::Unknown;
};

class IInGameAdService {
  public:
    virtual ~IInGameAdService() = default;
    virtual void Initialize(const std::string& apiKey, InGamePlatformMode mode, bool restrictUserData,
                            const InGameUserData& userData,
                            const std::vector<std::string>& localFeatures) = 0;
    // Works before Initialize as well; the placements use the camera once the SDK runs. Null detaches.
    virtual void SetCamera(Camera* camera) = 0;
    virtual void Terminate() = 0;
};

} // namespace kw
