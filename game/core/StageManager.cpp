/*
 * Read-only lookups worked out afresh from the stage's fields on each call, with nothing cached.
 */
#include "game/core/StageManager.h"

namespace game {

kw::Color StageManager::BackgroundColor() const {
    const auto& c = BackGround_Color;
    return kw::Color::FromRGB8(c[0], c[1], c[2], c[3]);
}

kw::GameObject* StageManager::OffObject(int index) const {
    // With four entries, OFF_DOOR_CLOSED_B (4) gives null instead of reading past the end.
    if (index < 0 || index >= int(Off_Object.size())) return nullptr;
    return Off_Object[index].Get();
}

} // namespace game
