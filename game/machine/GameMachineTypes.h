#pragma once
// Document names and fields of the machine world's components (spawner, pieces, goal, floor); the app
// calls this once before loading scenes, after the game core's types.

namespace game {

void RegisterGameMachineTypes();

} // namespace game
