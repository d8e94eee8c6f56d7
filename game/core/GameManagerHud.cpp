// The controller's HUD glue: the start-up wiring of the buttons it handles, the child widgets looked up by
// index, the price texts and the per-frame button states.
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"

namespace game {

namespace {

constexpr const char* MAX_LEVEL_TEXT = "最大";

template <class T> T* ChildComponent(kw::Transform* parent, int index) {
    if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
    return parent->GetChild(index)->gameObject()->GetComponent<T>();
}

template <class T> T* ChildComponent(const kw::Component* parent, int index) {
    return parent ? ChildComponent<T>(parent->transform(), index) : nullptr;
}

} // namespace

void GameManager::SetButton() {
    // Handlers hold the controller weakly: a button may outlive it when its scene stays loaded.
    const kw::Ref<GameManager> self(this);
    if (!TapToSpawn_Img) SetupError("TapToSpawn_Img", "unset; there is no tap hint");
    if (!_maincam) SetupError("_maincam", "no main camera in the scene; stage colours are not shown");
    if (NextLevel_Button) {
        NextLevel_Button->onClick.AddListener([self] {
            if (self) self->NextLevel();
        });
        NextLevel_Price_text = ChildComponent<kw::UI::Text>(NextLevel_Button.Get(), 0);
        if (!NextLevel_Price_text)
            SetupError("NextLevel_Price_text", "no Text on child 0 of NextLevel_Button",
                       NextLevel_Button->Path());
    } else {
        SetupError("NextLevel_Button", "unset; no next stage can be unlocked");
    }
    if (Previous_Button)
        Previous_Button->onClick.AddListener([self] {
            if (self) self->PreviousLevel();
        });
    else
        SetupError("Previous_Button", "unset; earlier stages can only be reached with the stage buttons");

    if (!MPS_Panel) SetupError("MPS_Panel", "unset; there are no stage buttons");
    for (int i = 0; i < STAGE_COUNT; ++i) {
        MPS_Button[i] = MPS_Panel ? ChildComponent<kw::UI::Button>(MPS_Panel->transform(), i) : nullptr;
        if (!MPS_Button[i]) {
            if (MPS_Panel)
                SetupError("MPS_Button[" + std::to_string(i) + "]",
                           "no Button on child " + std::to_string(i) + " of MPS_Panel", MPS_Panel->Path());
            continue;
        }
        MPS_Text[i] = ChildComponent<kw::UI::Text>(MPS_Button[i].Get(), 0);
        MPS_Button[i]->onClick.AddListener([self, i] {
            if (self) self->StageButton(i);
        });
    }

    for (int i = 0; i < 3; ++i)
        Upgrade_Button_Text[i] = ChildComponent<kw::UI::Text>(Upgrade_Button[i].Get(), 0);
    if (Upgrade_Button[1])
        Income_Text = ChildComponent<kw::UI::Text>(Upgrade_Button[1]->transform()->childCount() > 1
                                                       ? Upgrade_Button[1]->transform()->GetChild(1)
                                                       : nullptr,
                                                   0);
    for (int i = 0; i < 4; ++i)
        RV_Text[i] = ChildComponent<kw::UI::Text>(RV_Button_Group[i].Get(), 0);
}

void GameManager::Check_Level_Price() {
    auto priceText = [](int level, int maxLevel, double price) {
        return level < maxLevel ? ToCurrencyString(price, 0) : std::string(MAX_LEVEL_TEXT);
    };
    const double prices[3] = {
        UpgradePrice(Current_Popcorn_Base_Price, Current_Popcorn_Upgrade_Scope, Current_Popcorn_Level),
        UpgradePrice(Current_Income_Upgrade_Base_Price, Current_Income_Upgrade_Scope, Current_Income_Level),
        UpgradePrice(Current_Object_Base_Price, Current_Object_Upgrade_Scope, Current_Object_Level)};
    const int levels[3] = {Current_Popcorn_Level, Current_Income_Level, Current_Object_Level};
    const int maxLevels[3] = {Current_Popcorn_Max_Level, Current_Income_Max_Level, Current_Obj_Max_Level};
    for (int i = 0; i < 3; ++i)
        if (Upgrade_Button_Text[i])
            Upgrade_Button_Text[i]->text = priceText(levels[i], maxLevels[i], prices[i]);

    if (Income_Text) {
        std::string text = ToCurrencyString(Current_Up_Income, 1);
        if (Current_Income_Level < Current_Income_Max_Level)
            text += "➜" + ToCurrencyString(IncomeAtLevel(Current_Up_Income_Base_Price,
                                                         Current_Up_Income_Scope, Current_Income_Level + 1),
                                           1);
        Income_Text->text = text;
    }

    // Only the highest reached stage has something to buy; going forward from a lower one is free.
    if (NextLevel_Price_text)
        NextLevel_Price_text->text = Current_Stage_Level == Current_Max_Stage_Level
                                         ? ToCurrencyString(Current_NextLevel_Price, 0)
                                         : std::string();
}

void GameManager::Check_Button() {
    if (!NextLevel_Button) return; // reported at start-up
    bool pressable;
    if (Current_Stage_Level >= LAST_STAGE)
        pressable = false;
    else if (Current_Stage_Level == Current_Max_Stage_Level)
        pressable = Money >= Current_NextLevel_Price;
    else
        pressable = true;
    NextLevel_Button->interactable = pressable;
}

} // namespace game
