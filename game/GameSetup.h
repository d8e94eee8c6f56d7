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
    // Waits, at most maxSeconds, until the analytics check started on the first frame has answered. A run on
    // the fixed clock calls it after its first frame, so that the frame from which analytics events are sent
    // does not depend on how fast the machine runs the frames (and a replay sends what its session sent).
    static void AwaitPartnerStart(double maxSeconds);
    // Money, stages and per-stage piece and analytics figures; empty while no game controller exists.
    static nlohmann::json ReportFields();
};

} // namespace game
