#pragma once
// Sets one mediated network's interstitial skip offset through the device's Java layer; runs by itself at
// start, before the first scene.
namespace Quillfen {

class SkipOffsetWorkaround {
  public:
    SkipOffsetWorkaround() = delete;
    static constexpr int INTERSTITIAL_SKIP_OFFSET = 5;
    // Every failure is logged and start-up goes on.
    static void SetOffset();
};

} // namespace Quillfen
