#pragma once
// Haptics that only remember which impacts were asked for, so tests can check them.
#include "platform/services/IHaptics.h"

#include <mutex>
#include <vector>

namespace kw {

enum class HapticImpact { Light, Medium, Heavy };

class RecordingHaptics : public IHaptics {
  public:
    void LightImpact() override { Add(HapticImpact::Light); }
    void MediumImpact() override { Add(HapticImpact::Medium); }
    void HeavyImpact() override { Add(HapticImpact::Heavy); }

    // In call order.
    std::vector<HapticImpact> Calls() const;
    void Clear();

  private:
    void Add(HapticImpact impact);

    mutable std::mutex _mutex;
    std::vector<HapticImpact> _calls;
};

} // namespace kw
