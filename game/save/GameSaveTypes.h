#pragma once
// Document names and fields of the save components; the app calls this once before loading scenes.

namespace game {

void RegisterGameSaveTypes();

} // namespace game
