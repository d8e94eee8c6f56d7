#pragma once
// The save controller: keeps the progress record in memory, loads it when created, stores it when the
// controller asks and when the application goes to the background or quits, and turns the files of the
// old save format into a one-time money bonus.
#include "game/save/GameData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kw {
class SaveSerializer;
}

namespace game {

class GameManager;

class DataManager : public kw::Component {
  public:
    using GameData = game::GameData;

    static constexpr const char* SAVE_KEY = "GameData";
    // The serializer's file in the persistent data folder; it must never be one of the legacy names,
    // which are deleted when found.
    static constexpr const char* SAVE_FILE = "GameSave.json";
    static constexpr const char* LEGACY_FILE1 = "Load.json";
    static constexpr const char* LEGACY_FILE2 = "SaveFile.qdat";
    static constexpr double LEGACY_BONUS1 = 200'000'000;
    static constexpr double LEGACY_BONUS2 = 800'000'000;
    // Stored in place of a negative amount.
    static constexpr double NEGATIVE_MONEY_REPLACEMENT = 100;
    // Seconds of play between saves made during play, so that a kill loses at most these seconds. Only
    // progress that changed since the last save is written.
    static constexpr float AUTOSAVE_INTERVAL = 10;

    inline static kw::Ref<DataManager> instance;

    double reward_money1 = 0;
    double reward_money2 = 0;
    bool reward_save = false;

    DataManager();
    ~DataManager() override;

    const char* TypeName() const override { return "DataManager"; }

    // Claims the singleton (a later duplicate destroys its whole object), survives scene loads, loads.
    void Awake() override;
    // Counts play time and saves every AUTOSAVE_INTERVAL seconds when the progress has changed.
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Copies the controller's progress into the record and stores it.
    void Save_Data();
    // Reads the record, applies any legacy bonus and hands money and the reached stage to the controller.
    void Load_Data();
    // Starts the controller over from nothing and saves that.
    void Init_Data();

    const GameData& Record() const { return _gameData; }
    // The record as this run first loaded it, before any save of the run replaced its time: whether a save
    // file was there, and when it was written (UTC seconds; empty when the record does not say).
    struct StartRecord {
        bool existed = false;
        std::optional<double> lastSaveTime;
    };
    const StartRecord& AtStart() const { return _atStart; }
    // Saves made by the timer during play in this run.
    long long Autosaves() const { return _autosaves; }
    // Where the record is stored, once the component has woken.
    std::string SavePath() const;

  private:
    // A negative level of the record becomes 0, with a warning naming the file and the field.
    void ZeroNegativeLevels();
    struct LegacyFile {
        const char* name;
        double bonus;
        double DataManager::*reward;
    };

    GameData LoadRecord();
    // The controller's progress differs from the record last stored or loaded.
    bool ProgressChanged() const;
    void TakeLegacyBonus(const LegacyFile& file);
    void DeleteLegacyFile(const std::string& name);

    kw::Ref<GameManager> _gamemanager;
    GameData _gameData;
    std::unique_ptr<kw::SaveSerializer> _serializer;
    // Legacy files whose bonus is in the record in memory but not yet in a completed save; they are deleted
    // only once it is.
    std::vector<std::string> _legacyToDelete;
    bool _negativeMoneyReported = false;
    bool _loaded = false;
    StartRecord _atStart;
    // Fields whose negative level has been reported; every stage change reloads the same record until a save.
    std::set<std::string> _negativeLevelsReported;
    float _sinceSave = 0; // seconds of play since the last save
    long long _autosaves = 0;
};

} // namespace game
