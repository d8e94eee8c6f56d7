#include "platform/standins/RecordingHaptics.h"

namespace kw {

std::vector<HapticImpact> RecordingHaptics::Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

void RecordingHaptics::Clear() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}

void RecordingHaptics::Add(HapticImpact impact) {
    std::lock_guard lock(_mutex);
    _calls.push_back(impact);
}

} // namespace kw
