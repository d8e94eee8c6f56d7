#pragma once
// Root component of each stage object: the stage's prices, growth factors and maximum levels, its door and
// object-level parts, its background colour and its spawner. The controller copies these into its working
// fields whenever the stage is set.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <array>
#include <cstdint>
#include <vector>

namespace game {

class Spawner;

class StageManager : public kw::Component {
  public:
    // Indices into Off_Object.
    static constexpr int OFF_REMOVED_PART = 0;
    static constexpr int OFF_DOOR_CLOSED_A = 2;
    static constexpr int OFF_DOOR_OPEN = 3;
    static constexpr int OFF_DOOR_CLOSED_B = 4;
    static constexpr int OFF_OBJECT_MIN_SIZE = 5;

    kw::Ref<Spawner> _spawner;

    // The three levels are overwritten from the save record whenever the stage is set.
    int Popcorn_Level = 0;
    int Popcorn_Max_Level = 0;
    double Popcorn_Upgrade_Base_Price = 100;
    float Popcorn_Upgrade_Scope = 5;

    int Income_Level = 0;
    int Income_Max_Level = 100;
    double Up_Income_Base_Price = 1;
    float Up_Income_Scope = 1.1f;
    double Income_Upgrade_Base_Price = 100;
    float Income_Upgrade_Scope = 1.2f;

    int Obj_Max_Level = 5;
    int Object_Level = 0;
    double Object_Upgrade_Base_Price = 500;
    float Object_Upgrade_Scope = 10;

    int Off_Num = 0;
    // Entry k-1 is shown from object level k on.
    std::vector<kw::Ref<kw::GameObject>> Add_Object;
    // 0: removed at Off_Num; 2 and 4: the closed door parts; 3: the open door part.
    std::vector<kw::Ref<kw::GameObject>> Off_Object;

    double NextLevel_Price = 0;
    // Eight bits a channel, r g b a, as the stage's designer picked it.
    std::array<std::uint8_t, 4> BackGround_Color{255, 255, 255, 255};
    kw::Ref<kw::GameObject> stage_ads;

    const char* TypeName() const override { return "StageManager"; }

    // The camera colour of BackGround_Color: each channel divided by 255.
    kw::Color BackgroundColor() const;
    // Off_Object[index] when the array holds it, else null.
    kw::GameObject* OffObject(int index) const;
};

} // namespace game
