/*
 * Registers the game's component types and, on request, turns the live GameManager's state into
 * the run report's JSON. The report takes two passes: first an entry for each stage slot, from the
 * stage, its spawner and the controller's counters, then the analytics events, counted into the
 * entries already made. An event that gives no valid stage is counted in a separate object, so
 * none is dropped.
 */
#include "game/GameSetup.h"

#include "game/core/GameCoreTypes.h"
#include "game/core/GameManager.h"
#include "game/core/HudSprites.h"
#include "game/core/StageManager.h"
#include "game/machine/GameMachineTypes.h"
#include "game/machine/Spawner.h"
#include "game/save/GameSaveTypes.h"
#include "game/store/StoreManager.h"

#include <cstdlib>
#include <string>

namespace game {

namespace {

// Stage (counted from 0) an analytics event of the game is about, or -1: "Try" and "Clear" carry
// "Stage 001", the play time "1_Stage".
int EventStage(const kw::StoredEvent& e) {
    if (!e.params.is_object()) return -1;
    for (const auto& [key, value] : e.params.items()) {
        // The first key alone decides. atoi stops at the underscore, so "3_Stage" gives 3 and
        // stage 2; a key without leading digits gives 0 and so -1.
        if (e.name == GameManager::PLAY_TIME_EVENT) return std::atoi(key.c_str()) - 1;
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            const std::size_t blank = text.rfind(' ');
            // "Stage 003" gives 3 and stage 2. Text whose last word is no number gives -1 at once,
            // without a look at later parameters.
            if (blank != std::string::npos) return std::atoi(text.c_str() + blank + 1) - 1;
        }
    }
    return -1;
}

nlohmann::json StageFields(GameManager& gm, int i) {
    nlohmann::json s;
    s["stage"] = i;
    s["made"] = bool(gm.Stage_Group[i]);
    StageManager* stage = gm.Stage_Group[i] ? gm.Stage_Group[i]->GetComponent<StageManager>() : nullptr;
    Spawner* spawner = stage ? stage->_spawner.Get() : nullptr;
    // With no stage or no spawner a default RunStats stands in, so the piece keys are present for
    // every slot.
    const Spawner::RunStats stats = spawner ? spawner->Stats : Spawner::RunStats{};
    s["pieces_released"] = stats.Released;
    s["pieces_paid"] = stats.Paid;
    s["pieces_kept"] = stats.Kept;
    s["pieces_returned"] = stats.Returned;
    s["pieces_in_use"] = spawner ? spawner->InUse() : 0;
    // The pool only grows: its size against its cap shows whether a long run stays bounded.
    s["pool_size"] = spawner ? spawner->Current_popcorn_count : 0;
    s["pool_cap"] = spawner ? spawner->Max_Pool_Size : 0;
    s["floating_texts"] = stats.FloatingTexts;
    // Levels as the stage holds them; a stage not made this run reports none.
    if (stage) {
        s["popcorn_level"] = stage->Popcorn_Level;
        s["income_level"] = stage->Income_Level;
        s["object_level"] = stage->Object_Level;
    }
    s["fevers"] = gm.Stats.Fevers[i];
    s["boosts"] = gm.Stats.Boosts[i];
    s["orders_done"] = gm.Stats.OrdersDone[i];
    // Must be an object from the start: the event count calls value() on it, which throws on a
    // null.
    s["analytics_events"] = nlohmann::json::object();
    return s;
}

} // namespace

void GameSetup::Install() {
    RegisterGameCoreTypes();
    RegisterGameSaveTypes();
    RegisterGameMachineTypes();
    HudSprites::Register();
}

nlohmann::json GameSetup::ReportFields(const std::vector<kw::StoredEvent>& analyticsEvents) {
    nlohmann::json j = nlohmann::json::object();
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return j;
    j["Money"] = gm->Money;
    j["Current_Max_Stage_Level"] = gm->Current_Max_Stage_Level;
    j["Current_Stage_Level"] = gm->Current_Stage_Level;
    j["Floating_Count"] = gm->Floating_Count;
    j["boosts_by_button"] = gm->Stats.BoostsByButton;
    j["review_requests"] = gm->Stats.ReviewRequests;

    nlohmann::json stages = nlohmann::json::array();
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i)
        stages.push_back(StageFields(*gm, i));
    nlohmann::json other = nlohmann::json::object();
    for (const kw::StoredEvent& e : analyticsEvents) {
        const int stage = EventStage(e);
        // Both branches are lvalues, so counts refers to the stored object, not a copy. "Stage
        // 007" gives index 6, past the last slot, and is counted in other.
        nlohmann::json& counts =
            stage >= 0 && stage < GameManager::STAGE_COUNT ? stages[stage]["analytics_events"] : other;
        counts[e.name] = counts.value(e.name, 0) + 1;
    }
    // Copies the array, so this has to follow the counting loop.
    j["stages"] = stages;
    j["analytics_other_events"] = other;
    if (!gm->isStore_Hide)
        if (StoreManager* store = gm->_storemanager.Get()) j["store"] = store->ReportFields();
    return j;
}

} // namespace game
