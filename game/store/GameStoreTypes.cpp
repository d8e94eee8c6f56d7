/*
 * Ties the names used in scene documents to the members of the store's two components, so that
 * loading can create them and fill their fields. The quoted names are a contract with the
 * documents: renaming a member is harmless, but changing its string breaks the link to saved data.
 */
#include "game/store/GameStoreTypes.h"

#include "game/core/GameManager.h"
#include "game/store/StoreBuzzer.h"
#include "game/store/StoreManager.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace game {

void RegisterGameStoreTypes() {
    // The store's figures and texts move by their animators.
    kw::RegisterAnimTypes();
    using S = StoreManager;
    // Awake empties Corn_Count and Corn_bool and draws an order, so values set before it for
    // these, Mission_Num and the two order counts do not survive.
    kw::ComponentRegistry::Register<S>("StoreManager")
        .Field("Max_Corn", &S::Max_Corn)
        .Field("Corn_Count", &S::Corn_Count)
        .Field("Corn_bool", &S::Corn_bool)
        .Field("_reduceTime", &S::_reduceTime)
        .Field("SignBoard_RawImg", &S::SignBoard_RawImg)
        .Field("Raw_Textures", &S::Raw_Textures)
        .Field("Money_img", &S::Money_img)
        .Field("Mission_Text", &S::Mission_Text)
        .Field("Mission_Num", &S::Mission_Num)
        .Field("Mission_Max_Count", &S::Mission_Max_Count)
        .Field("Mission_Max_List", &S::Mission_Max_List)
        .Field("Mission_Current_Count", &S::Mission_Current_Count)
        .Field("Staff", &S::Staff)
        .Field("Customers", &S::Customers)
        .Field("WaitPos", &S::WaitPos)
        .Field("Buzzer_Group", &S::Buzzer_Group)
        .Field("Buzzers", &S::Buzzers)
        .Field("Mission_Money", &S::Mission_Money)
        .Field("isPress", &S::isPress)
        .Field("Mission_State", &S::Mission_State)
        .Field("_gamemamanger", &S::_gamemamanger)
        .Field("_storeTextAni", &S::_storeTextAni)
        .Field("Corn_Box", &S::Corn_Box)
        .Field("Min_Height", &S::Min_Height)
        .Field("Max_Height", &S::Max_Height);

    // Buzzer_Num picks the box to drain and must be 0 to 2; left out, it stays 0.
    kw::ComponentRegistry::Register<StoreBuzzer>("StoreBuzzer")
        .Field("_store", &StoreBuzzer::_store)
        .Field("Buzzer_Num", &StoreBuzzer::Buzzer_Num);
}

} // namespace game
