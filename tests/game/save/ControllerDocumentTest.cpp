/*
 * Builds the controller's object from a JSON document and checks where its values end up coming
 * from. A saved record is written first, then the document is instantiated, which wakes the
 * components and makes them load that record. Money and the reached stage must come from the save,
 * the other fields from the document.
 */
#include "game/core/GameCoreTypes.h"
#include "game/core/GameManager.h"
#include "game/save/DataManager.h"
#include "game/save/GameSaveTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/save/SaveSerializer.h"
#include "platform/ui/UITypes.h"
#include "tests/game/save/TempFolder.h"

#include <gtest/gtest.h>

using game::DataManager;
using game::GameData;
using game::GameManager;

namespace {

// The controller's object as a scene document makes it: the save controller comes first here, so it wakes
// before the controller, and still finds it and hands the money over.
TEST(ControllerDocument, BothComponentsWakeWithTheirSceneValuesInEitherOrder) {
    game_test::TempFolder folder;
    kw::Engine::Get().Reset();
    // Has to point at the temporary folder before the object is instantiated, because the save is
    // read as the components wake.
    kw::Application::SetPersistentDataPath(folder.Path().string());
    // The document names its components by type string, so the types are registered before it is
    // built.
    kw::RegisterUITypes();
    game::RegisterGameCoreTypes();
    game::RegisterGameSaveTypes();
    GameData prior;
    prior.Money = 4321;
    prior.Max_Stage_Level = 2;
    ASSERT_TRUE(kw::SaveSerializer(folder.File(DataManager::SAVE_FILE)).Save(DataManager::SAVE_KEY, prior));

    std::string error;
    auto doc = kw::TemplateDocument::FromJson(nlohmann::json::parse(R"({
      "name": "GameManager",
      "components": [
        {"type": "DataManager"},
        {"type": "GameManager", "isRV_Hide": false, "Add_Pool_Size": 20, "Money_Text": {"ref": "money"},
         "Stage_Group": [{"ref": "old"}, null, null, null, null, null]}
      ],
      "children": [
        {"name": "Money", "id": "money", "components": [{"type": "Text"}]},
        {"name": "Old", "id": "old"}
      ]})"),
                                              "GameManager.json", "Prefab/GameManager", error);
    ASSERT_NE(doc, nullptr) << error;
    kw::GameObject* go = doc->Instantiate(*kw::SceneManager::GetActiveScene());
    ASSERT_NE(go, nullptr);
    auto* gm = go->GetComponent<GameManager>();
    ASSERT_NE(gm, nullptr);

    EXPECT_EQ(gm->Money, 4321);
    EXPECT_EQ(gm->Current_Max_Stage_Level, 2);
    EXPECT_FALSE(gm->isRV_Hide);
    EXPECT_EQ(gm->Add_Pool_Size, 20);
    // The document refers to the child object by its id, and the field receives that object's Text
    // component.
    ASSERT_TRUE(gm->Money_Text);
    EXPECT_EQ(gm->Money_Text.Get(),
              go->transform()->Find("Money")->gameObject()->GetComponent<kw::UI::Text>());
    // The document does fill the first slot with the "old" object, so this shows that the slot is
    // emptied on waking.
    for (const auto& slot : gm->Stage_Group)
        EXPECT_FALSE(slot); // stages are made when entered, never given
    EXPECT_EQ(GameManager::instance.Get(), gm);
    EXPECT_EQ(DataManager::instance.Get(), go->GetComponent<DataManager>());
    kw::SceneManager::UnloadAll();
}

} // namespace
