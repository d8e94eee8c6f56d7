#pragma once
// Document names and fields of the store's components.

namespace game {

void RegisterGameStoreTypes();

} // namespace game
