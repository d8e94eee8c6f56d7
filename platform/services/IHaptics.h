#pragma once
// The phone's impact feedback, at three strengths.

namespace kw {

class IHaptics {
  public:
    virtual ~IHaptics() = default;
    virtual void LightImpact() = 0;
    virtual void MediumImpact() = 0;
    virtual void HeavyImpact() = 0;
};

} // namespace kw
