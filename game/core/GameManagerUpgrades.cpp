// Upgrades: the three purchases of the stage on screen, their price texts and the button faces, and the
// review request at the early milestone.
#include "game/core/GameManager.h"
#include "game/core/HudWidgets.h"
#include "game/core/StageManager.h"
#include "platform/render/ParticleSystem.h"
#include "sdk/core/CustomReviewManager.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* MAX_LEVEL_TEXT = "最大";
// The object upgrade reaching this level on the first stage is the moment to ask for a rating.
constexpr int REVIEW_OBJECT_LEVEL = 4;
constexpr int REVIEW_STAGE = 0;
// Ad icons on the upgrade buttons: never shown in this game.
constexpr int POPCORN_AD_ICON = 2;
constexpr int INCOME_AD_ICON = 3;
// Child index, under the income button, of the image that Check_Button switches between the two
// Income_Img sprites.
constexpr int INCOME_LINE = 1;

// Prefers the button's target graphic when that is an Image, and otherwise takes the Image on the
// button's own object. The sprite is assigned only when it differs, since Check_Button asks for a
// face whether or not anything changed.
void SetFace(kw::UI::Button* button, const std::string& sprite) {
    if (!button) return;
    auto* image = dynamic_cast<kw::UI::Image*>(button->targetGraphic.Get());
    if (!image) image = button->GetComponent<kw::UI::Image>();
    if (image && image->sprite != sprite) image->sprite = sprite;
}

} // namespace

// Shared core of the three purchases. `level` is the controller's own copy and `stageLevel` picks
// the matching field of the stage, so both rise together. `lastCoin` decides whether money equal
// to the price is enough: with 100 coins and a price of 100, true buys and leaves 0, false
// refuses. When it returns false nothing has changed, and the callers stop there.
bool GameManager::BuyLevel(int& level, int maxLevel, double base, float scope, bool lastCoin,
                           int StageManager::*stageLevel) {
    if (level >= maxLevel) return false;
    // Priced from the level held before the purchase, the same level the button text and face are
    // worked out from.
    const double price = UpgradePrice(base, scope, level);
    if (!(lastCoin ? Money >= price : Money > price)) return false;
    Money = std::max(0.0, Money - price);
    ++level;
    if (Current_StageManager) (*Current_StageManager).*stageLevel = level;
    return true;
}

void GameManager::Popcorn_Upgrade() {
    // The popcorn upgrade may spend the last coin.
    if (!BuyLevel(Current_Popcorn_Level, Current_Popcorn_Max_Level, Current_Popcorn_Base_Price,
                  Current_Popcorn_Upgrade_Scope, true, &StageManager::Popcorn_Level))
        return;
    if (Upgrade_Button[0]) Juice.Bought(Upgrade_Button[0]->gameObject());
    SaveProgress();
    Check_Level_Price();
}

// Two base prices meet here: Current_Income_Upgrade_Base_Price sets what the upgrade costs,
// Current_Up_Income_Base_Price what the stage earns at the new level.
void GameManager::Income_Upgrade() {
    if (!BuyLevel(Current_Income_Level, Current_Income_Max_Level, Current_Income_Upgrade_Base_Price,
                  Current_Income_Upgrade_Scope, false, &StageManager::Income_Level))
        return;
    if (Upgrade_Button[1]) Juice.Bought(Upgrade_Button[1]->gameObject());
    // Has to come before Check_Level_Price, which prints Current_Up_Income and would otherwise
    // show the old income.
    Current_Up_Income =
        IncomeAtLevel(Current_Up_Income_Base_Price, Current_Up_Income_Scope, Current_Income_Level);
    SaveProgress();
    Check_Level_Price();
    // Keeps the per-stage figure in step with the one SetStage stores on entry.
    if (Current_Stage_Level >= 0 && Current_Stage_Level < STAGE_COUNT)
        Stage_Income[Current_Stage_Level] = Current_Up_Income;
}

// Besides raising the level, this changes the stage itself: a new part appears, and at one
// particular level an old part goes. Check_Data rebuilds the same state from the saved level when
// the stage is entered again.
void GameManager::Obj_Upgrade() {
    if (!BuyLevel(Current_Object_Level, Current_Obj_Max_Level, Current_Object_Base_Price,
                  Current_Object_Upgrade_Scope, false, &StageManager::Object_Level))
        return;
    if (Upgrade_Button[2]) Juice.Bought(Upgrade_Button[2]->gameObject());
    SaveProgress();

    const std::string stage = std::string(STAGE_TEMPLATE_PREFIX) + std::to_string(Current_Stage_Level);
    // Equality is enough, as a purchase raises the level by exactly one and cannot jump over
    // Current_Off_Num.
    if (Current_Object_Level == Current_Off_Num) {
        if (!Current_Off_Object.empty() && Current_Off_Object[0])
            Current_Off_Object[0]->SetActive(false);
        else
            SetupError(stage + " Off_Object[0]",
                       "unset; nothing is removed at object level " + std::to_string(Current_Object_Level));
    }
    // Levels count from 1 and parts from 0: reaching level 3 shows Add_Object[2].
    const int part = Current_Object_Level - 1;
    if (part < int(Current_Add_Object.size()) && Current_Add_Object[part]) {
        kw::GameObject* added = Current_Add_Object[part].Get();
        added->SetActive(true);
        // The part is activated first, then the effect on its first child plays. Check_Data only
        // activates parts, so re-entering a stage does not replay it.
        if (auto* effect = hud::ChildComponent<kw::ParticleSystem>(added->transform(), 0)) effect->Play();
    } else {
        SetupError(stage + " Add_Object[" + std::to_string(part) + "]",
                   "unset; object level " + std::to_string(Current_Object_Level) + " shows no part");
    }
    Check_Level_Price();
    // Tested only after a purchase, so loading a stage already at this level does not ask again.
    if (Current_Object_Level == REVIEW_OBJECT_LEVEL && Current_Stage_Level == REVIEW_STAGE) AskForReview();
}

// The request is counted even when there is no review manager to pass it on to.
void GameManager::AskForReview() {
    ++Stats.ReviewRequests;
    if (CustomReviewManager* review = CustomReviewManager::instance.Get())
        review->StoreReview();
    else
        SetupError("CustomReviewManager", "none in the scene; the player is not asked for a rating");
}

// Rewrites the texts from the Current_ values, so it has to run after any change to levels, income
// or stage. Button faces are left to Check_Button, because they also depend on money.
void GameManager::Check_Level_Price() {
    auto priceText = [](int level, int maxLevel, double price) {
        return level < maxLevel ? ToCurrencyString(price, 0) : std::string(MAX_LEVEL_TEXT);
    };
    // All three arrays follow the order of Upgrade_Button_Text: popcorn, income, object. A price
    // is computed at the maximum level too, but priceText then shows the maximum label instead.
    const double prices[3] = {
        UpgradePrice(Current_Popcorn_Base_Price, Current_Popcorn_Upgrade_Scope, Current_Popcorn_Level),
        UpgradePrice(Current_Income_Upgrade_Base_Price, Current_Income_Upgrade_Scope, Current_Income_Level),
        UpgradePrice(Current_Object_Base_Price, Current_Object_Upgrade_Scope, Current_Object_Level)};
    const int levels[3] = {Current_Popcorn_Level, Current_Income_Level, Current_Object_Level};
    const int maxLevels[3] = {Current_Popcorn_Max_Level, Current_Income_Max_Level, Current_Obj_Max_Level};
    for (int i = 0; i < 3; ++i)
        if (Upgrade_Button_Text[i])
            Upgrade_Button_Text[i]->text = priceText(levels[i], maxLevels[i], prices[i]);

    // Shows the present income and, below the maximum, an arrow and the next level's: at level 3
    // of 10 the incomes of levels 3 and 4, at level 10 only its own.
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

// The comparisons mirror BuyLevel and must change with it, or a button would look affordable while
// the purchase is refused. With 50 coins and all three prices at 50, only popcorn gets the first
// Upgrade_Img face.
void GameManager::Check_Button() {
    const bool popcorn = Current_Popcorn_Level < Current_Popcorn_Max_Level &&
                         Money >= UpgradePrice(Current_Popcorn_Base_Price, Current_Popcorn_Upgrade_Scope,
                                               Current_Popcorn_Level);
    const bool income = Current_Income_Level < Current_Income_Max_Level &&
                        Money > UpgradePrice(Current_Income_Upgrade_Base_Price, Current_Income_Upgrade_Scope,
                                             Current_Income_Level);
    const bool object =
        Current_Object_Level < Current_Obj_Max_Level &&
        Money > UpgradePrice(Current_Object_Base_Price, Current_Object_Upgrade_Scope, Current_Object_Level);
    SetFace(Upgrade_Button[0].Get(), Upgrade_Img[popcorn ? 0 : 1]);
    SetFace(Upgrade_Button[1].Get(), Upgrade_Img[income ? 0 : 1]);
    if (auto* line = hud::ChildComponent<kw::UI::Image>(Upgrade_Button[1].Get(), INCOME_LINE)) {
        const std::string& face = Income_Img[income ? 0 : 1];
        if (line->sprite != face) line->sprite = face;
    }
    SetFace(Upgrade_Button[2].Get(), Upgrade_Img[object ? 0 : 1]);
    hud::SetActive(hud::Child(Upgrade_Button[0].Get(), POPCORN_AD_ICON), false);
    hud::SetActive(hud::Child(Upgrade_Button[1].Get(), INCOME_AD_ICON), false);

    if (NextLevel_Button) {
        bool pressable;
        // Follows the rules of NextLevel: nothing lies beyond the last stage, the highest reached
        // stage needs the price, and a lower one needs no money. On stage 2 with stage 4 reached,
        // the button works even at 0 coins.
        if (Current_Stage_Level >= LAST_STAGE)
            pressable = false;
        else if (Current_Stage_Level == Current_Max_Stage_Level)
            pressable = Money >= Current_NextLevel_Price;
        else
            pressable = true;
        NextLevel_Button->interactable = pressable;
    }
    hud::SetActive(Auto_Button, Fever_time >= Max_Fever_time);
}

} // namespace game
