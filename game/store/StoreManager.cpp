#include "game/store/StoreManager.h"

namespace game {

void StoreManager::AddCount(int /*_num*/) {}

} // namespace game
