/*
 * Runs the save controller against real files in a temporary folder and checks what a later start
 * of the game would load. A test puts any files it needs in place, calls Launch to build both
 * controllers in a fresh scene, changes the game controller's fields, saves, then reads the file
 * back through Stored or launches again. The controllers are reached through static instance
 * pointers and the engine is process-wide, so the engine is reset before and after each test.
 * Files have to exist before Launch, because the loaded values are checked right after it.
 */
#include "game/core/GameManager.h"
#include "game/save/DataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/WallClock.h"
#include "platform/save/SaveSerializer.h"
#include "tests/game/save/LogLines.h"
#include "tests/game/save/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using game::DataManager;
using game::GameData;
using game::GameManager;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The folder and the log capture are members, so they exist before SetUp and outlive TearDown: the
// engine is reset while the folder is still there.
class DataManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kw::Engine::Get().Reset();
        kw::Application::SetPersistentDataPath(folder.Path().string());
    }
    void TearDown() override { kw::Engine::Get().Reset(); }

    // One start of the game: the controller's object as the scene makes it, controller first.
    GameManager* Launch() {
        // A second Launch in a test stands for a restart. With the earlier object still alive, the
        // new controller would be the duplicate that OneSaveControllerSurvivesSceneLoads sees
        // being destroyed.
        kw::SceneManager::UnloadAll();
        kw::GameObject* go = kw::SceneManager::GetActiveScene()->CreateGameObject("GameManager");
        GameManager* gm = go->AddComponent<GameManager>();
        go->AddComponent<DataManager>();
        return gm;
    }
    std::string SaveFile() const { return folder.File(DataManager::SAVE_FILE); }
    // What a start after this one would find, read straight from the file.
    json Stored() const { return kw::SaveSerializer(SaveFile()).Load<json>(DataManager::SAVE_KEY, nullptr); }
    // ASSERT_TRUE only leaves this helper, so after a failed save the calling test still goes on.
    void StoreRecord(const GameData& d) const {
        kw::SaveSerializer out(SaveFile());
        ASSERT_TRUE(out.Save(DataManager::SAVE_KEY, d));
    }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Launch. Its text is not JSON, yet the bonus is paid: the file's presence counts, not its
    // content.
    void Touch(const std::string& name) const { std::ofstream(folder.File(name)) << "old save"; }

    game_test::TempFolder folder;
    game_test::LogLines log;
};

TEST_F(DataManagerTest, FirstRunStartsFromNothingAndWritesNothing) {
    GameManager* gm = Launch();
    EXPECT_EQ(gm->Money, 0);
    EXPECT_EQ(gm->Current_Max_Stage_Level, 0);
    EXPECT_FALSE(fs::exists(SaveFile()));
    // A missing file is the normal first start and must stay quiet, unlike a damaged one, which
    // has to be logged as an error.
    EXPECT_EQ(log.AtLeast(kw::LogLevel::Warning), "");
}

TEST_F(DataManagerTest, SaveBeforeAnyStageKeepsTheReachedStageAndLevels) {
    GameData prior;
    prior.Max_Stage_Level = 3;
    prior.Stage_Level = 2;
    prior.Popcorn_Level = {1, 2, 3, 4, 0, 0};
    prior.Money = 500;
    StoreRecord(prior);

    GameManager* gm = Launch();
    EXPECT_EQ(gm->Current_Max_Stage_Level, 3);
    EXPECT_EQ(gm->Money, 500);
    gm->Current_Max_Stage_Level = 0; // no stage is set up, so this must not reach the record
    gm->Money = 750;
    // The half second shows that the fraction is dropped: 1'800'000'000.5 is stored as
    // 1'800'000'000.
    kw::WallClock::SetSource([] { return 1'800'000'000.5; });
    DataManager::instance->Save_Data();

    // Everything as loaded but the money, and the save's time in whole seconds.
    GameData expected = prior;
    expected.Money = 750;
    expected.Last_Save_Time = 1'800'000'000;
    EXPECT_EQ(GameData::FromJson(Stored()), expected);
}

TEST_F(DataManagerTest, PauseAndQuitStoreTheMoneyResumeDoesNot) {
    kw::FrameLoop loop;
    GameManager* gm = Launch();
    loop.RunFrame(1.0f / 60); // the engine tells only started components about a pause
    gm->Money = 1234;
    loop.NotifyPause(true);
    EXPECT_EQ(Stored()["Money"], 1234);

    // Memory now holds 2000 and the file 1234, so a save on resume would show up as 2000 in the
    // next check.
    gm->Money = 2000;
    loop.NotifyPause(false);
    EXPECT_EQ(Stored()["Money"], 1234);

    loop.NotifyQuit();
    EXPECT_EQ(Stored()["Money"], 2000);

    EXPECT_EQ(Launch()->Money, 2000);
}

TEST_F(DataManagerTest, LegacyBonusIsPaidOnceAndItsFilesAreGone) {
    struct Case {
        bool loadJson, saveFile;
        double bonus;
    };
    // The first file is worth 2e8, the second 8e8, and both together add up to 1e9.
    const Case cases[] = {{true, false, 2e8}, {false, true, 8e8}, {true, true, 1e9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bonus));
        fs::remove(SaveFile());
        // The backup has to go too, or a record from the previous case, with its bonus already
        // paid, could come back into this one.
        fs::remove(SaveFile() + kw::SaveSerializer::BACKUP_SUFFIX);
        GameData prior;
        prior.Money = 50;
        StoreRecord(prior);
        if (c.loadJson) Touch(DataManager::LEGACY_FILE1);
        if (c.saveFile) Touch(DataManager::LEGACY_FILE2);

        EXPECT_EQ(Launch()->Money, 50 + c.bonus);
        EXPECT_FALSE(fs::exists(folder.File(DataManager::LEGACY_FILE1)));
        EXPECT_FALSE(fs::exists(folder.File(DataManager::LEGACY_FILE2)));
        EXPECT_EQ(Stored()["Money"], 50 + c.bonus); // saved at once, not at the next save

        EXPECT_EQ(Launch()->Money, 50 + c.bonus);
        DataManager::instance->Load_Data(); // the reload of a stage set-up grants nothing either
        EXPECT_EQ(GameManager::instance->Money, 50 + c.bonus);
    }
}

TEST_F(DataManagerTest, LegacyFileThatOutlivedItsBonusDoesNotPayAgain) {
    // As after a kill between the save that carried the bonus and the deletion of the file.
    GameData prior;
    prior.Money = 2e8 + 75;
    // The marker in the record decides, not the file: the amount stays 200000075 instead of
    // growing by another 2e8, and the leftover file is just deleted.
    prior.Legacy_Taken = {DataManager::LEGACY_FILE1};
    StoreRecord(prior);
    Touch(DataManager::LEGACY_FILE1);

    EXPECT_EQ(Launch()->Money, 2e8 + 75);
    EXPECT_FALSE(fs::exists(folder.File(DataManager::LEGACY_FILE1)));
}

TEST_F(DataManagerTest, MalformedLegacyFileIsReportedAndTheRestGoesOn) {
    GameData prior;
    prior.Money = 10;
    StoreRecord(prior);
    // A directory under the legacy name pays nothing and stays where it is, while the second file
    // still pays, giving 10 + 8e8.
    fs::create_directory(folder.File(DataManager::LEGACY_FILE1)); // not the file the old version wrote
    Touch(DataManager::LEGACY_FILE2);

    GameManager* gm = Launch();
    EXPECT_EQ(gm->Money, 10 + 8e8);
    const std::string errors = log.AtLeast(kw::LogLevel::Error);
    EXPECT_NE(errors.find(folder.File(DataManager::LEGACY_FILE1)), std::string::npos) << errors;
    EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
    EXPECT_TRUE(fs::is_directory(folder.File(DataManager::LEGACY_FILE1)));
    EXPECT_EQ(Stored()["Money"], 10 + 8e8);
}

TEST_F(DataManagerTest, MoneyIsStoredAsAnAmountThatLoadsAgain) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double money, saved;
    };
    // Negative money becomes 100; amounts JSON cannot hold become the nearest storable one, or for NaN the
    // last saved amount.
    const Case cases[] = {
        {-5, 100}, {-inf, 100}, {inf, std::numeric_limits<double>::max()}, {std::nan(""), 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.money));
        GameData prior;
        prior.Money = 77;
        // The stored 77 is the last saved amount that the NaN case has to fall back to.
        StoreRecord(prior);
        GameManager* gm = Launch();
        gm->Money = c.money;
        DataManager::instance->Save_Data();
        // The save also corrects the live amount, so the running game and the file agree. NaN
        // compares unequal to everything, so an uncorrected one would fail here.
        EXPECT_EQ(gm->Money, c.saved);
        EXPECT_EQ(Launch()->Money, c.saved);
    }
}

TEST_F(DataManagerTest, CorruptSaveFileFallsBackToTheBackup) {
    // Cut short, and a number JSON can parse but no double holds (once an uncaught exception at each start).
    for (const char* damaged : {"{\"GameData\": {\"Money\": 56", "{\"GameData\": {\"Money\": 1e400}}"}) {
        SCOPED_TRACE(damaged);
        // Errors from the first damaged text must not satisfy the checks for the second.
        log.Clear();
        GameManager* gm = Launch();
        gm->Money = 1234;
        DataManager::instance->Save_Data();
        gm->Money = 5678;
        // Two saves are needed: the second moves the 1234 record into the backup, which is why
        // 1234 and not 5678 comes back once the main file is damaged.
        DataManager::instance->Save_Data();
        std::ofstream(SaveFile(), std::ios::trunc) << damaged;

        EXPECT_EQ(Launch()->Money, 1234);
        const std::string errors = log.AtLeast(kw::LogLevel::Error);
        EXPECT_NE(errors.find(SaveFile()), std::string::npos) << errors;
        EXPECT_NE(errors.find("line 1, column"), std::string::npos) << errors;
    }
}

TEST_F(DataManagerTest, SaveFileWithoutTheRecordIsReportedAndTheBackupUsed) {
    GameManager* gm = Launch();
    gm->Money = 1234;
    DataManager::instance->Save_Data();
    gm->Money = 5678;
    DataManager::instance->Save_Data();
    // This is valid JSON, so parsing succeeds and only the absence of the expected key can reveal
    // the damage.
    std::ofstream(SaveFile(), std::ios::trunc) << "{\"GameDta\": {\"Money\": 5678}}"; // a damaged key

    EXPECT_EQ(Launch()->Money, 1234);
    const std::string errors = log.AtLeast(kw::LogLevel::Error);
    EXPECT_NE(errors.find("has no record"), std::string::npos) << errors;
}

TEST_F(DataManagerTest, RecordOfTheWrongShapeIsKeptAsideAndTheBackupUsed) {
    GameManager* gm = Launch();
    gm->Money = 1234;
    DataManager::instance->Save_Data();
    gm->Money = 5678;
    DataManager::instance->Save_Data();
    {
        json file;
        std::ifstream(SaveFile()) >> file;
        // The file still parses and the record is present, so the fault appears only when the
        // record is converted and Money turns out to be text.
        file["GameData"]["Money"] = "lots";
        std::ofstream(SaveFile(), std::ios::trunc) << file.dump();
    }
    log.Clear();

    gm = Launch();
    EXPECT_EQ(gm->Money, 1234);
    const std::string errors = log.AtLeast(kw::LogLevel::Error);
    EXPECT_NE(errors.find(SaveFile()), std::string::npos) << errors;
    EXPECT_NE(errors.find("'Money'"), std::string::npos) << errors;

    // The unusable record is still in the file, and the recovered one is what the next start finds.
    json file;
    std::ifstream(SaveFile()) >> file;
    int aside = 0;
    // Only the start of the key is matched, since what follows the prefix is not fixed here. The
    // old value must sit under exactly one such key.
    for (auto& [key, value] : file.items())
        if (key.rfind("GameData.unreadable-", 0) == 0 && value["Money"] == "lots") ++aside;
    EXPECT_EQ(aside, 1) << file.dump();
    // Loading again in the same run must find the recovered record under the normal key.
    DataManager::instance->Load_Data();
    EXPECT_EQ(gm->Money, 1234);
    EXPECT_EQ(Launch()->Money, 1234);
}

TEST_F(DataManagerTest, OneSaveControllerSurvivesSceneLoads) {
    GameManager* gm = Launch();
    DataManager* first = DataManager::instance.Get();
    EXPECT_EQ(gm->gameObject()->scene(), kw::SceneManager::Persistent());

    // A second object in the active scene imitates the scene being loaded again while the first
    // controller lives on in the persistent one.
    kw::GameObject* copy = kw::SceneManager::GetActiveScene()->CreateGameObject("GameManager");
    copy->AddComponent<GameManager>();
    copy->AddComponent<DataManager>();
    EXPECT_EQ(DataManager::instance.Get(), first);
    EXPECT_TRUE(copy->IsDestroying());
}

} // namespace
