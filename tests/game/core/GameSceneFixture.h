#pragma once
// The game scene from the document the executable ships, over small stage templates written into a temporary
// asset folder, with the save in a temporary data folder and analytics stored in a temporary event store.
#include "game/core/GameCoreTypes.h"
#include "game/core/GameManager.h"
#include "game/core/HudSprites.h"
#include "game/core/StageManager.h"
#include "game/machine/GameMachineTypes.h"
#include "game/save/DataManager.h"
#include "game/save/GameSaveTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/save/SaveSerializer.h"
#include "platform/standins/AnalyticsStandIn.h"
#include "platform/standins/EventStore.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/ui/UITypes.h"
#include "tests/game/GameWorld.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game_test {

constexpr float FRAME = 1.0f / 60.0f;

// Sits on each test stage's root and notes, when the stage object is made, which stage it is and which
// stage the save file says was on screen at that moment.
class StageProbe : public kw::Component {
  public:
    struct Visit {
        int stage;
        std::optional<int> storedStage; // empty: nothing saved yet
    };
    inline static std::vector<Visit> visits;
    inline static std::string saveFile;

    int Stage = -1;

    const char* TypeName() const override { return "StageProbe"; }
    void Awake() override {
        const auto stored =
            kw::SaveSerializer(saveFile).Load<nlohmann::json>(game::DataManager::SAVE_KEY, nullptr);
        visits.push_back({Stage, stored.is_null() ? std::nullopt
                                                  : std::optional<int>(stored.at("Stage_Level").get<int>())});
    }
};

class GameSceneTest : public ::testing::Test {
  protected:
    // Stage i of the test templates costs PRICE[i] to leave and shows COLOR[i].
    static constexpr std::array<double, 6> PRICE{1000, 5000, 25000, 125000, 625000, 0};
    // The code default is 0, which leaves no room for a saved popcorn level.
    static constexpr int POPCORN_MAX_LEVEL = 20;
    static constexpr std::array<std::array<int, 4>, 6> COLOR{{{250, 200, 160, 255},
                                                              {170, 210, 250, 255},
                                                              {200, 236, 180, 255},
                                                              {232, 190, 240, 255},
                                                              {255, 236, 150, 255},
                                                              {180, 230, 230, 255}}};

    void SetUp() override {
        game_test::FreshGameWorld(7); // the seed fixes the launch directions, so a failure repeats
        game::HudSprites::Register();
        kw::ComponentRegistry::Register<StageProbe>("StageProbe").Field("Stage", &StageProbe::Stage);

        _assetsBefore = kw::Application::assetsPath();
        kw::Application::SetAssetsPath(assets.Path().string());
        kw::Application::SetPersistentDataPath(data.Path().string());
        StageProbe::visits.clear();
        StageProbe::saveFile = SaveFile();
        for (int i = 0; i < game::GameManager::STAGE_COUNT; ++i)
            WriteStage(i);
        // The shipped scene documents; a test that sets up twice already has them.
        if (!std::filesystem::exists(assets.Path() / "Scenes")) {
            std::filesystem::copy(std::filesystem::path(_assetsBefore) / "Scenes", assets.Path() / "Scenes");
            // The HUD's cross-promotion button plays the shipped list's clips.
            for (const char* shipped : {"Resources/VideoList.json", "Resources/Video"})
                std::filesystem::create_symlink(std::filesystem::path(_assetsBefore) / shipped,
                                                assets.Path() / shipped);
        }
        // The store the scene holds, with its figures' animations.
        if (!std::filesystem::exists(assets.Path() / "Resources/Prefab/Store.json")) {
            const std::filesystem::path shipped = std::filesystem::path(_assetsBefore) / "Resources";
            std::filesystem::create_directories(assets.Path() / "Resources/Prefab");
            std::filesystem::copy(shipped / "Prefab/Store.json",
                                  assets.Path() / "Resources/Prefab/Store.json");
            std::filesystem::copy(shipped / "Anim", assets.Path() / "Resources/Anim");
        }

        store = std::make_unique<kw::EventStore>(data.File("events.db"));
        analytics = std::make_shared<kw::AnalyticsStandIn>(*store);
        kw::ServiceRegistry::SetAnalytics(analytics);

        kw::Input::SetCurrent(&input);
        loop.Add(kw::FramePhase::Input, [this](float) {
            input.BeginFrame(kw::Time::realtimeSinceStartup);
            input.EndFrame();
        });
    }

    void TearDown() override {
        game_test::ClearGameWorld();
        kw::Input::SetCurrent(nullptr);
        kw::ServiceRegistry::SetAnalytics(nullptr);
        kw::ServiceRegistry::SetAttribution(nullptr);
        kw::ServiceRegistry::SetSocial(nullptr);
        kw::Application::SetAssetsPath(_assetsBefore);
    }

    // The templates the game ships, instead of the test's own.
    void UseShippedAssets() {
        kw::Application::SetAssetsPath(_assetsBefore);
        kw::Resources::ClearCache();
    }

    std::string SaveFile() const { return data.File(game::DataManager::SAVE_FILE); }

    void StoreRecord(const game::GameData& record) const {
        ASSERT_TRUE(kw::SaveSerializer(SaveFile()).Save(game::DataManager::SAVE_KEY, record));
    }
    game::GameData Stored() const {
        return game::GameData::FromJson(
            kw::SaveSerializer(SaveFile()).Load<nlohmann::json>(game::DataManager::SAVE_KEY, nullptr));
    }

    // A stage with the parts the controller handles: prices, colour, five door-array parts (3, the open
    // door, starts hidden) and an ad board. No spawner: the stage flow is under test, not the machine.
    // extra: StageManager fields that replace or add to these.
    void WriteStage(int i, const nlohmann::json& extra = nlohmann::json::object()) const {
        nlohmann::json off = nlohmann::json::array(), children = nlohmann::json::array();
        for (int k = 0; k < 5; ++k) {
            off.push_back({{"ref", "off" + std::to_string(k)}});
            children.push_back({{"name", "Off_" + std::to_string(k)},
                                {"id", "off" + std::to_string(k)},
                                {"active", k != game::StageManager::OFF_DOOR_OPEN}});
        }
        children.push_back({{"name", "Ads"}, {"id", "ads"}});
        const nlohmann::json doc = {{"name", "Stage_" + std::to_string(i)},
                                    {"components",
                                     {{{"type", "StageManager"},
                                       {"NextLevel_Price", PRICE[i]},
                                       {"Popcorn_Max_Level", POPCORN_MAX_LEVEL},
                                       {"BackGround_Color", COLOR[i]},
                                       {"Up_Income_Base_Price", 1 << i},
                                       {"Off_Object", off},
                                       {"stage_ads", {{"ref", "ads"}}}},
                                      {{"type", "StageProbe"}, {"Stage", i}}}},
                                    {"children", children}};
        nlohmann::json stage = doc;
        stage["components"][0].update(extra);
        std::filesystem::create_directories(assets.Path() / "Resources/Prefab/Stage");
        std::ofstream(assets.Path() / ("Resources/Prefab/Stage/Stage_" + std::to_string(i) + ".json"))
            << stage.dump(2);
    }
    void RemoveStage(int i) const {
        std::filesystem::remove(assets.Path() /
                                ("Resources/Prefab/Stage/Stage_" + std::to_string(i) + ".json"));
        kw::Resources::ClearCache();
    }

    // Builds the scene from its document; the controller has woken but not started.
    game::GameManager* BuildScene() {
        std::string error;
        EXPECT_TRUE(kw::SceneManager::BuildFromDocument(*kw::SceneManager::GetActiveScene(),
                                                        kw::SceneManager::SceneDocumentFile("Game"), error))
            << error;
        gm = game::GameManager::instance.Get();
        EXPECT_NE(gm, nullptr);
        return gm;
    }
    // Builds the scene and runs its first frame, on which the controller starts up.
    game::GameManager* Launch() {
        BuildScene();
        Frame();
        return gm;
    }
    void Frame() { loop.RunFrame(FRAME); }
    void Run(float seconds) {
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until)
            Frame();
    }

    std::vector<kw::StoredEvent> Events() const { return store->Events(kw::AnalyticsStandIn::SERVICE); }

    game::StageManager* StageOf(int i) const {
        return gm->Stage_Group[i] ? gm->Stage_Group[i]->GetComponent<game::StageManager>() : nullptr;
    }
    // Stages whose objects are active, in slot order.
    std::vector<int> ActiveStages() const {
        std::vector<int> out;
        for (int i = 0; i < game::GameManager::STAGE_COUNT; ++i)
            if (gm->Stage_Group[i] && gm->Stage_Group[i]->activeSelf()) out.push_back(i);
        return out;
    }
    // Stage buttons shown, in slot order.
    std::vector<int> ShownStageButtons() const {
        std::vector<int> out;
        for (int i = 0; i < game::GameManager::STAGE_COUNT; ++i)
            if (gm->MPS_Button[i] && gm->MPS_Button[i]->gameObject()->activeSelf()) out.push_back(i);
        return out;
    }

    kw::TempFolder data, assets;
    kw::LogCapture log;
    std::unique_ptr<kw::EventStore> store;
    std::shared_ptr<kw::AnalyticsStandIn> analytics;
    kw::InputState input;
    kw::FrameLoop& loop = kw::Engine::Get().Loop();
    game::GameManager* gm = nullptr;

  private:
    std::string _assetsBefore;
};

} // namespace game_test
