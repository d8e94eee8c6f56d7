#pragma once
// What the executable calls to install the game: its component types, and the game's fields of the run
// report. The SDK starts itself; the executable hands it the outside services.
#include "platform/services/StoredEvent.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace game {

struct GameSetup {
    // Call once, before any scene is loaded.
    static void Install();
    // Money, stages and per-stage piece and analytics figures (from this run's analytics events), and the
    // store's sales; empty while no game controller exists.
    static nlohmann::json ReportFields(const std::vector<kw::StoredEvent>& analyticsEvents);
};

} // namespace game
