#include "platform/standins/InGameAdStandIn.h"

#include "platform/engine/Log.h"

namespace kw {

void InGameAdStandIn::Initialize(const std::string& apiKey, InGamePlatformMode mode, bool restrictUserData,
                                 const InGameUserData& userData, const std::vector<std::string>&) {
    // The real SDK runs one session: a second start while one runs leaks the first one's placements.
    if (_running)
        Log::Warning("InGameAdStandIn",
                     "started again while a session runs; the earlier session's placements stay");
    _apiKey = apiKey;
    _mode = mode;
    _restrictUserData = restrictUserData;
    _userData = userData;
    _running = true;
    ++_sessions;
}

void InGameAdStandIn::Terminate() {
    if (_running) ++_terminations;
    _running = false;
}

} // namespace kw
