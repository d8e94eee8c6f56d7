#pragma once
// Document names and fields of the game core's components; the app calls this once before loading scenes.

namespace game {

void RegisterGameCoreTypes();

} // namespace game
