#include "game/save/GameSaveTypes.h"

#include "game/save/DataManager.h"
#include "platform/engine/ComponentRegistry.h"

namespace game {

// The record itself is not a document field: it comes from the save file, never from a scene.
void RegisterGameSaveTypes() {
    kw::ComponentRegistry::Register<DataManager>("DataManager")
        .Field("reward_money1", &DataManager::reward_money1)
        .Field("reward_money2", &DataManager::reward_money2)
        .Field("reward_save", &DataManager::reward_save);
}

} // namespace game
