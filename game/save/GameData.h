#pragma once
// The saved progress record: reached stage, last stage, three levels per stage, money, and which legacy
// files have already paid their bonus.
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

// A stored record that does not have the record's shape; the message names the field and the fault.
struct GameDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GameData {
  public:
    static constexpr int STAGE_COUNT = 6;

    int Max_Stage_Level = 0;
    int Stage_Level = 0;
    std::array<int, STAGE_COUNT> Popcorn_Level{};
    std::array<int, STAGE_COUNT> Income_Level{};
    std::array<int, STAGE_COUNT> Object_Level{};
    double Money = 0;
    // Names of the legacy files whose bonus is in Money. Stored with the money in one write, so a file that
    // outlives its deletion (a kill, a failed delete) never pays twice.
    std::vector<std::string> Legacy_Taken;
    // UTC seconds of the save that wrote the record; empty in a record made before it was kept (or with
    // a value that is not a time), which then earns nothing while away.
    std::optional<double> Last_Save_Time;

    // Writes the progress of the stage on screen at index stage; the other stages keep their entries.
    // False (and nothing changed) when a stage number is outside 0 to 5.
    bool CopyProgress(int maxStage, int stage, int popcorn, int income, int object);

    bool HasTakenLegacy(const std::string& fileName) const;

    nlohmann::json ToJson() const;
    // Throws GameDataError for a missing or ill-typed field, a stage outside 0 to 5, a level list that is
    // not six whole numbers that fit an int, or money that is not a finite number. Legacy_Taken and
    // Last_Save_Time may be absent; a Last_Save_Time that is not a finite number is read as absent, never as a
    // reason to refuse the progress beside it.
    static GameData FromJson(const nlohmann::json& j);

    bool operator==(const GameData&) const = default;
};

void to_json(nlohmann::json& j, const GameData& d);
void from_json(const nlohmann::json& j, GameData& d);

} // namespace game
