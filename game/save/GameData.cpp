/*
 * Converts the progress record to and from JSON and checks what it reads on the way in. FromJson
 * takes each required field through Member, and numbers and level lists through WholeNumber and
 * Levels; the first fault throws GameDataError, so a caller gets a complete record or none.
 * CopyProgress, which takes values from play, refuses a bad stage by returning false instead. The
 * free to_json and from_json hand over to the two methods so that the JSON library can convert the
 * record directly.
 */
#include "game/save/GameData.h"
#include "platform/engine/JsonText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

using nlohmann::json;

// The result refers into j, so j must outlive its use. Fields that may be absent are looked up
// with find in FromJson instead, because this throws for them.
const json& Member(const json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) throw GameDataError(std::string("field '") + name + "' is missing");
    return *it;
}

// Both bounds are inclusive and must fit an int, which keeps the final cast lossless. A value
// written as 3.0 is held as floating point and is refused although it is whole.
int WholeNumber(const json& v, const std::string& what, long long lo, long long hi) {
    if (!v.is_number_integer())
        throw GameDataError("field '" + what + "' should be a whole number, got " + kw::JsonExcerpt(v));
    // Read as the widest type first, so 2^40 is reported as out of range rather than wrapped.
    const long long n = v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)hi
                            ? hi + 1
                            : v.get<long long>();
    // With hi = 5, an unsigned 7 has become 6 by now and fails here, while the message still
    // quotes the stored 7.
    if (n < lo || n > hi)
        throw GameDataError("field '" + what + "' should be from " + std::to_string(lo) + " to " +
                            std::to_string(hi) + ", got " + kw::JsonExcerpt(v));
    return int(n);
}

std::array<int, GameData::STAGE_COUNT> Levels(const json& j, const char* name) {
    const json& v = Member(j, name);
    // The length is settled before the loop because indexing a const JSON array does not check its
    // range.
    if (!v.is_array() || v.size() != GameData::STAGE_COUNT)
        throw GameDataError(std::string("field '") + name + "' should be a list of " +
                            std::to_string(GameData::STAGE_COUNT) + " levels, got " + kw::JsonExcerpt(v));
    std::array<int, GameData::STAGE_COUNT> out{};
    for (int i = 0; i < GameData::STAGE_COUNT; ++i)
        // Negative levels are read and set to 0 by the save controller, which says so.
        out[i] = WholeNumber(v[i], std::string(name) + "[" + std::to_string(i) + "]",
                             std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return out;
}

} // namespace

bool GameData::CopyProgress(int maxStage, int stage, int popcorn, int income, int object) {
    // Both stage numbers are tested before the first write, so a refusal leaves no half-copied
    // progress. CopyProgress(3, 1, 5, 4, 2) sets entry 1 of the three lists to 5, 4 and 2.
    if (maxStage < 0 || maxStage >= STAGE_COUNT || stage < 0 || stage >= STAGE_COUNT) return false;
    Max_Stage_Level = maxStage;
    Stage_Level = stage;
    Popcorn_Level[stage] = popcorn;
    Income_Level[stage] = income;
    Object_Level[stage] = object;
    return true;
}

bool GameData::HasTakenLegacy(const std::string& fileName) const {
    return std::find(Legacy_Taken.begin(), Legacy_Taken.end(), fileName) != Legacy_Taken.end();
}

nlohmann::json GameData::ToJson() const {
    json j{{"Max_Stage_Level", Max_Stage_Level}, {"Stage_Level", Stage_Level}, {"Popcorn_Level", Popcorn_Level},
           {"Income_Level", Income_Level},       {"Object_Level", Object_Level}, {"Money", Money},
           {"Legacy_Taken", Legacy_Taken}};
    // An empty time leaves the key out instead of writing null.
    if (Last_Save_Time) j["Last_Save_Time"] = *Last_Save_Time;
    return j;
}

GameData GameData::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw GameDataError("the record should be an object, got " + kw::JsonExcerpt(j));
    GameData d;
    d.Max_Stage_Level = WholeNumber(Member(j, "Max_Stage_Level"), "Max_Stage_Level", 0, STAGE_COUNT - 1);
    d.Stage_Level = WholeNumber(Member(j, "Stage_Level"), "Stage_Level", 0, STAGE_COUNT - 1);
    d.Popcorn_Level = Levels(j, "Popcorn_Level");
    d.Income_Level = Levels(j, "Income_Level");
    d.Object_Level = Levels(j, "Object_Level");
    const json& money = Member(j, "Money");
    if (!money.is_number() || !std::isfinite(money.get<double>()))
        throw GameDataError("field 'Money' should be a finite number, got " + kw::JsonExcerpt(money));
    d.Money = money.get<double>();
    // No list means no legacy bonus was taken. A malformed list is refused rather than dropped,
    // since losing a name would make HasTakenLegacy answer false for a bonus already in Money.
    if (auto it = j.find("Legacy_Taken"); it != j.end()) {
        if (!it->is_array())
            throw GameDataError("field 'Legacy_Taken' should be a list of file names, got " +
                                kw::JsonExcerpt(*it));
        for (const json& name : *it) {
            if (!name.is_string())
                throw GameDataError("field 'Legacy_Taken' should be a list of file names, got " +
                                    kw::JsonExcerpt(*it));
            d.Legacy_Taken.push_back(name.get<std::string>());
        }
    }
    if (auto it = j.find("Last_Save_Time"); it != j.end() && it->is_number() && std::isfinite(it->get<double>()))
        d.Last_Save_Time = it->get<double>();
    return d;
}

void to_json(nlohmann::json& j, const GameData& d) {
    j = d.ToJson();
}
// The assignment happens after FromJson has returned, so a throw leaves d as it was.
void from_json(const nlohmann::json& j, GameData& d) {
    d = GameData::FromJson(j);
}

} // namespace game
