#pragma once
// What the executable calls to install the game: component types, the game scene as build index 0, the
// partner services the analytics facade reports to, and the game's fields of the run report.
#include <nlohmann/json.hpp>

namespace kw {
class FrameLoop;
}

namespace game {

struct GameSetup {
    // Call once, after the persistent data folder is set and before any scene is added or loaded.
    static void Install(kw::FrameLoop& loop);
    // Money, stages and per-stage piece and analytics figures, and the store's sales; empty while no game
    // controller exists.
    static nlohmann::json ReportFields();
};

} // namespace game
