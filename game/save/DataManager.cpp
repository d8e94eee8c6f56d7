#include "game/save/DataManager.h"

#include "game/core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"
#include "platform/save/SaveSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>

namespace game {

namespace {

namespace fs = std::filesystem;

constexpr const char* TAG = "DataManager";

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::string NumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string DataFolder() {
    return kw::Application::persistentDataPath();
}

} // namespace

DataManager::DataManager() = default;
DataManager::~DataManager() = default;

std::string DataManager::SavePath() const {
    return _serializer ? _serializer->Path() : std::string();
}

void DataManager::Awake() {
    _gamemanager = GetComponent<GameManager>();
    if (instance && instance.Get() != this) {
        // Only one save controller may own the file; a second one would overwrite the first's saves.
        kw::Destroy(gameObject());
        return;
    }
    instance = this;
    kw::Application::targetFrameRate = 60;
    kw::SceneManager::DontDestroyOnLoad(gameObject());
    if (!_gamemanager)
        kw::Log::Error(TAG,
                       "no GameManager on this object: progress is loaded but cannot be handed over or saved",
                       Path());
    _serializer = std::make_unique<kw::SaveSerializer>((fs::path(DataFolder()) / SAVE_FILE).string(),
                                                       std::vector<std::string>{SAVE_KEY});
    Load_Data();
}

void DataManager::Update() {
    // Nothing on a desktop pauses the game before it is killed: without this, a session's earnings would
    // live only in memory until the next upgrade or stage change.
    _sinceSave += kw::Time::deltaTime;
    if (_sinceSave < AUTOSAVE_INTERVAL) return;
    _sinceSave = 0;
    if (!ProgressChanged()) return;
    ++_autosaves;
    Save_Data();
}

bool DataManager::ProgressChanged() const {
    if (!_serializer || !_gamemanager) return false;
    const GameManager& gm = *_gamemanager;
    if (!(gm.Money == _gameData.Money)) return true;
    if (!gm.Current_StageManager) return false; // only money is saved before a stage is set up
    GameData copy = _gameData;
    copy.CopyProgress(gm.Current_Max_Stage_Level, gm.Current_Stage_Level, gm.Current_Popcorn_Level,
                      gm.Current_Income_Level, gm.Current_Object_Level);
    return !(copy == _gameData);
}

void DataManager::OnApplicationPause(bool paused) {
    if (paused) Save_Data();
}

void DataManager::OnApplicationQuit() {
    Save_Data();
}

GameData DataManager::LoadRecord() {
    nlohmann::json stored = _serializer->Load<nlohmann::json>(SAVE_KEY, nullptr);
    if (stored.is_null()) {
        std::error_code ec;
        if (!std::filesystem::exists(_serializer->Path(), ec)) return GameData{}; // a first start
        // A save file without the record is damaged, not a new player: say so and try the backup.
        kw::Log::Error(TAG, "save file " + Quoted(_serializer->Path()) + " has no record " + Quoted(SAVE_KEY) +
                                "; trying the backup");
        if (std::filesystem::exists(_serializer->BackupPath(), ec))
            stored = kw::SaveSerializer(_serializer->BackupPath()).Load<nlohmann::json>(SAVE_KEY, nullptr);
        if (stored.is_null()) {
            kw::Log::Error(TAG, "no record in the backup either; starting from a new record");
            return GameData{};
        }
    }
    try {
        return GameData::FromJson(stored);
    } catch (const GameDataError& bad) {
        // The file parsed but the record does not fit. Take the backup's record if it is sound, and keep the
        // bad one in the file under another key: it is progress someone may still want to recover.
        std::string problem = "record " + Quoted(SAVE_KEY) + " in " + Quoted(_serializer->Path()) +
                              " is unusable: " + bad.what();
        GameData recovered;
        std::string outcome = "starting from a new record";
        {
            // Read before the first write below, which rotates the current file into the backup slot.
            kw::SaveSerializer backup(_serializer->BackupPath());
            const nlohmann::json old = backup.Load<nlohmann::json>(SAVE_KEY, nullptr);
            try {
                if (!old.is_null()) {
                    recovered = GameData::FromJson(old);
                    outcome = "using the record of the backup " + Quoted(_serializer->BackupPath());
                }
            } catch (const GameDataError& alsoBad) {
                outcome += " (the backup's record is unusable too: " + std::string(alsoBad.what()) + ")";
            }
        }
        const std::string asideKey = std::string(SAVE_KEY) + ".unreadable-" + UtcStamp();
        const bool kept = _serializer->Save(asideKey, stored) && _serializer->Save(SAVE_KEY, recovered);
        kw::Log::Error(TAG,
                       problem + "; " + outcome + "; " +
                           (kept ? "the unusable record is kept in the file as " + Quoted(asideKey)
                                 : "could not rewrite the file, the unusable record is left in place"),
                       _serializer->Path());
        return recovered;
    }
}

void DataManager::Load_Data() {
    kw::Log::Message(TAG, "Load Data");
    if (!_serializer) {
        kw::Log::Error(TAG, "cannot load: this save controller is not the active one", Path());
        return;
    }
    std::error_code ec;
    const bool hadFile = fs::exists(_serializer->Path(), ec);
    _gameData = LoadRecord();
    if (!_loaded) {
        // Every stage set-up at start saves, and with it the time; what the player was away for is the gap
        // before this first load.
        _loaded = true;
        _atStart = {hadFile, _gameData.Last_Save_Time};
    }
    ZeroNegativeLevels();

    const LegacyFile legacy[] = {{LEGACY_FILE1, LEGACY_BONUS1, &DataManager::reward_money1},
                                 {LEGACY_FILE2, LEGACY_BONUS2, &DataManager::reward_money2}};
    for (const LegacyFile& file : legacy)
        TakeLegacyBonus(file);

    if (_gameData.Money < 0) {
        // The rule for a save applies to what a save file brings in too, but never silently. Every stage
        // change reloads the same stored record until a save replaces it: say it once.
        if (!_negativeMoneyReported)
            kw::Log::Warning(TAG,
                         "save file " + Quoted(_serializer->Path()) + " field 'Money' is " +
                             NumberText(_gameData.Money) + ", below 0; using " +
                             NumberText(NEGATIVE_MONEY_REPLACEMENT),
                             _serializer->Path());
        _negativeMoneyReported = true;
        _gameData.Money = NEGATIVE_MONEY_REPLACEMENT;
    }
    _gameData.Money += reward_money1 + reward_money2;
    if (_gamemanager) {
        _gamemanager->Money = _gameData.Money;
        _gamemanager->Current_Max_Stage_Level = _gameData.Max_Stage_Level;
    }
    reward_money1 = reward_money2 = 0;

    if (reward_save) {
        reward_save = false;
        Save_Data();
    }
}

void DataManager::TakeLegacyBonus(const LegacyFile& file) {
    const fs::path path = fs::path(DataFolder()) / file.name;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (ec || !fs::is_regular_file(status)) {
        kw::Log::Error(TAG,
                       "legacy save " + Quoted(path.string()) + " is " +
                           (ec ? "unreadable (" + ec.message() + ")" : std::string("not a regular file")) +
                           "; no bonus is granted for it and it is left as it is",
                       path.string());
        return;
    }
    if (_gameData.HasTakenLegacy(file.name)) {
        // Its bonus is already in the record: only the deletion is still owed, unless the save that carries
        // the bonus has not completed yet.
        if (std::find(_legacyToDelete.begin(), _legacyToDelete.end(), file.name) == _legacyToDelete.end())
            DeleteLegacyFile(file.name);
        return;
    }
    kw::Log::Message(TAG, DataFolder());
    kw::Log::Message(TAG, "Json File Exists!");
    this->*file.reward = file.bonus;
    _gameData.Legacy_Taken.push_back(file.name);
    _legacyToDelete.push_back(file.name);
    reward_save = true;
}

void DataManager::DeleteLegacyFile(const std::string& name) {
    const fs::path path = fs::path(DataFolder()) / name;
    std::error_code ec;
    if (fs::remove(path, ec)) {
        kw::Log::Message(TAG, "Delete File");
    } else if (ec) {
        // The record says the bonus was paid, so the file cannot pay again; the next load retries.
        kw::Log::Error(TAG, "cannot delete legacy save " + Quoted(path.string()) + ": " + ec.message(),
                       path.string());
    }
}

void DataManager::Save_Data() {
    if (!_serializer) {
        kw::Log::Error(TAG, "cannot save: this save controller is not the active one", Path());
        return;
    }
    if (!_gamemanager) {
        kw::Log::Error(TAG, "cannot save: no GameManager on this object", Path());
        return;
    }
    _sinceSave = 0;
    GameManager& gm = *_gamemanager;
    // Before the first stage is set up the record keeps the reached stage it was loaded with.
    if (gm.Current_StageManager &&
        !_gameData.CopyProgress(gm.Current_Max_Stage_Level, gm.Current_Stage_Level, gm.Current_Popcorn_Level,
                                gm.Current_Income_Level, gm.Current_Object_Level))
        kw::Log::Error(TAG,
                       "stage numbers out of range (Current_Max_Stage_Level " +
                           std::to_string(gm.Current_Max_Stage_Level) + ", Current_Stage_Level " +
                           std::to_string(gm.Current_Stage_Level) +
                           "); the stored stages and levels are kept",
                       Path());

    if (std::isnan(gm.Money)) {
        // JSON has no NaN; storing it would leave a record that no longer loads.
        kw::Log::Error(TAG, "Money is not a number; keeping the last saved amount", Path());
        gm.Money = _gameData.Money;
    } else if (gm.Money < 0) {
        kw::Log::Warning(TAG,
                         "Money " + NumberText(gm.Money) + " is below 0; storing " +
                             NumberText(NEGATIVE_MONEY_REPLACEMENT) + " as field 'Money' of " +
                             Quoted(_serializer->Path()),
                         Path());
        gm.Money = NEGATIVE_MONEY_REPLACEMENT;
    } else if (std::isinf(gm.Money)) {
        gm.Money = std::numeric_limits<double>::max();
    }
    _gameData.Money = gm.Money;
    _gameData.Last_Save_Time = std::floor(kw::WallClock::UtcSeconds());

    if (!_serializer->Save(SAVE_KEY, _gameData)) return; // the serializer has said why
    // One line per completed save, so a crash can be checked against what was last written.
    char line[96];
    std::snprintf(line, sizeof line, "saved: stage %d, money %.17g", _gameData.Max_Stage_Level, _gameData.Money);
    kw::Log::Message(TAG, line);
    for (const std::string& name : _legacyToDelete)
        DeleteLegacyFile(name);
    _legacyToDelete.clear();
}

void DataManager::ZeroNegativeLevels() {
    struct Field {
        const char* name;
        std::array<int, GameData::STAGE_COUNT>& levels;
    };
    const Field fields[] = {{"Popcorn_Level", _gameData.Popcorn_Level},
                            {"Income_Level", _gameData.Income_Level},
                            {"Object_Level", _gameData.Object_Level}};
    for (const Field& f : fields)
        for (int stage = 0; stage < GameData::STAGE_COUNT; ++stage) {
            int& level = f.levels[size_t(stage)];
            if (level >= 0) continue;
            // Below level 0 a stage would index its parts and pay below its first level. Levels above a
            // stage's maximum are kept: the stage treats them as at the maximum and pays what they earn.
            const std::string field = std::string(f.name) + "[" + std::to_string(stage) + "]";
            if (_negativeLevelsReported.insert(field).second)
                kw::Log::Warning(TAG,
                                 "save file " + Quoted(SavePath()) + " field '" + f.name + "[" +
                                     std::to_string(stage) + "]' is " + std::to_string(level) +
                                     ", below 0; using 0",
                                 SavePath());
            level = 0;
        }
}

void DataManager::Init_Data() {
    if (_gamemanager) {
        GameManager& gm = *_gamemanager;
        gm.Current_Max_Stage_Level = 0;
        gm.Current_Stage_Level = 0;
        gm.Current_Popcorn_Level = 0;
        gm.Current_Income_Level = 0;
        gm.Current_Object_Level = 0;
        gm.Money = 0;
    }
    Save_Data();
}

} // namespace game
