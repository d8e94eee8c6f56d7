/*
 * Checks the save record without starting the engine: its conversion to and from JSON, its passage
 * through a file, and the copying of one stage's progress into it. The rejection cases each spoil
 * one part of a valid default record and expect an error that names that part.
 */
#include "game/save/GameData.h"
#include "platform/save/SaveSerializer.h"
#include "tests/game/save/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using game::GameData;
using nlohmann::json;

namespace {

TEST(GameData, RoundTripsThroughTheSerializer) {
    game_test::TempFolder folder;
    GameData saved;
    saved.Max_Stage_Level = 4;
    saved.Stage_Level = 2;
    saved.Popcorn_Level = {1, 2, 3, 4, 5, 6};
    saved.Income_Level = {10, 0, 30, 0, 50, 0};
    saved.Object_Level = {5, 4, 3, 2, 1, 0};
    saved.Money = 1.2345678901234567e300; // every bit of a large amount survives the text form
    saved.Legacy_Taken = {"Load.json"};
    saved.Last_Save_Time = 1'800'000'000;
    {
        kw::SaveSerializer out(folder.File("save.json"));
        ASSERT_TRUE(out.Save("GameData", saved));
    }
    // A second serializer does the reading, so the values have to come from the file. The fallback
    // passed to Load differs from the saved record, so a failed load cannot pass as a match.
    kw::SaveSerializer in(folder.File("save.json"));
    EXPECT_EQ(in.Load("GameData", GameData{}), saved);
}

TEST(GameData, RejectsRecordsThatDoNotFitNamingTheField) {
    struct Case {
        const char* field;
        std::function<void(json&)> spoil;
    };
    // There are six stages, so 6 is the first index past the end and -1 the first below. 1LL << 40
    // is a valid JSON integer but too large for a 32-bit int, and 1.5 must be refused rather than
    // cut to 1.
    const Case cases[] = {
        {"Money", [](json& j) { j.erase("Money"); }},
        {"Money", [](json& j) { j["Money"] = "lots"; }},
        {"Money", [](json& j) { j["Money"] = nullptr; }}, // how a non-finite amount would have come out
        {"Max_Stage_Level", [](json& j) { j["Max_Stage_Level"] = 6; }},
        {"Max_Stage_Level", [](json& j) { j["Max_Stage_Level"] = 1LL << 40; }},
        {"Stage_Level", [](json& j) { j["Stage_Level"] = -1; }},
        {"Stage_Level", [](json& j) { j["Stage_Level"] = 1.5; }},
        {"Popcorn_Level",
         [](json& j) {
             j["Popcorn_Level"] = {1, 2, 3, 4, 5};
         }},
        {"Income_Level[2]", [](json& j) { j["Income_Level"][2] = 1.5; }},
        {"Object_Level[5]", [](json& j) { j["Object_Level"][5] = 1LL << 40; }},
        {"Legacy_Taken", [](json& j) { j["Legacy_Taken"] = {1}; }},
        {"record", [](json& j) { j = json::array(); }},
    };
    for (const auto& c : cases) {
        // Starting from a fresh valid record leaves the spoiled part as the only possible reason
        // for the refusal.
        json j = GameData{}.ToJson();
        c.spoil(j);
        try {
            GameData::FromJson(j);
            // Reached only when FromJson returns normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted " << j.dump();
        } catch (const game::GameDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // A record written before the legacy marker or the save time existed still loads, and so does one whose
    // save time is not a time: that time only decides offline earnings, never whether progress loads.
    json old = GameData{}.ToJson();
    old.erase("Legacy_Taken");
    EXPECT_EQ(GameData::FromJson(old), GameData{});
    for (const json& notATime : {json("yesterday"), json(nullptr), json::array()}) {
        json odd = GameData{}.ToJson();
        odd["Money"] = 12;
        odd["Last_Save_Time"] = notATime;
        const GameData loaded = GameData::FromJson(odd);
        // Money shows that the rest of the record was still read when the time was unusable.
        EXPECT_EQ(loaded.Money, 12);
        EXPECT_FALSE(loaded.Last_Save_Time) << notATime.dump();
    }
}

TEST(GameData, ProgressGoesToTheCurrentStageOnly) {
    GameData d;
    ASSERT_TRUE(d.CopyProgress(1, 1, 1, 2, 3));
    // Writes 4, 7 and 2 into slot 3 of the three arrays, while slot 1 keeps the 1, 2 and 3 from
    // the call before.
    ASSERT_TRUE(d.CopyProgress(3, 3, 4, 7, 2));
    EXPECT_EQ(d.Max_Stage_Level, 3);
    EXPECT_EQ(d.Stage_Level, 3);
    EXPECT_EQ(d.Popcorn_Level, (std::array<int, 6>{0, 1, 0, 4, 0, 0}));
    EXPECT_EQ(d.Income_Level, (std::array<int, 6>{0, 2, 0, 7, 0, 0}));
    EXPECT_EQ(d.Object_Level, (std::array<int, 6>{0, 3, 0, 2, 0, 0}));

    const GameData before = d;
    // Stage 6 is past the last slot and -1 is no reached stage. Both calls must return false
    // before changing any field, so the record stays equal to its copy.
    EXPECT_FALSE(d.CopyProgress(3, 6, 9, 9, 9));
    EXPECT_FALSE(d.CopyProgress(-1, 0, 9, 9, 9));
    EXPECT_EQ(d, before);
}

} // namespace
