// Stages: setting one up from its template, the next, previous and stage buttons, the doors and the
// object-level parts of the stage on screen.
#include "game/core/GameManager.h"
#include "game/core/StageManager.h"
#include "game/machine/Spawner.h"
#include "game/save/DataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/ui/Image.h"
#include "sdk/core/EventTracker.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* TAG = "GameManager";

// Serves both as the resource path of a stage and as its name in the setup errors.
std::string StageTemplate(int p) {
    return GameManager::STAGE_TEMPLATE_PREFIX + std::to_string(p);
}

void SetActive(const kw::Ref<kw::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

void ResetNativeSize(kw::UI::Button& button) {
    if (auto* image = button.GetComponent<kw::UI::Image>()) image->SetNativeSize();
}

} // namespace

bool GameManager::SetStage() {
    const int p = Current_Stage_Level;
    if (p < 0 || p > LAST_STAGE) {
        kw::Log::Error(TAG, "SetStage: no stage " + std::to_string(p) + " (stages are 0 to 5)", Path());
        return false;
    }
    // Every stage change saved just before, so this reload returns what was just stored.
    DataManager* save = DataManager::instance.Get();
    if (save)
        save->Load_Data();
    else
        SetupError("DataManager", "no save controller; stage levels are neither loaded nor saved");

    kw::GameObject* stage = StageObject(p);
    StageManager* sm = stage ? stage->GetComponent<StageManager>() : nullptr;
    if (stage && !sm)
        SetupError(StageTemplate(p) + " StageManager",
                   "the stage's root has no StageManager; it is not entered", stage->Path());
    if (!sm) {
        // The stage on screen stays; so must the number the save and the HUD go by.
        for (int i = 0; i < STAGE_COUNT; ++i)
            if (Current_StageManager && Stage_Group[i] == Current_StageManager->gameObject())
                Current_Stage_Level = i;
        return false;
    }

    for (auto& slot : Stage_Group)
        SetActive(slot, false);
    stage->SetActive(true);
    ClearFloatingTexts();

    Current_StageManager = sm;
    if (_maincam) _maincam->backgroundColor = sm->BackgroundColor();

    if (save) {
        // As saved, even above the stage's maximum: the stage treats such a level as at its maximum, and
        // every loop and count it drives is bounded by the parts and pieces there are.
        const GameData& record = save->Record();
        sm->Popcorn_Level = record.Popcorn_Level[size_t(p)];
        sm->Income_Level = record.Income_Level[size_t(p)];
        sm->Object_Level = record.Object_Level[size_t(p)];
    }
    Current_Popcorn_Level = sm->Popcorn_Level;
    Current_Income_Level = sm->Income_Level;
    Current_Object_Level = sm->Object_Level;
    CopyStageValues(*sm);
    Current_Up_Income =
        IncomeAtLevel(Current_Up_Income_Base_Price, Current_Up_Income_Scope, Current_Income_Level);

    _spawner = sm->_spawner;
    if (!_spawner)
        SetupError(StageTemplate(p) + " _spawner", "unset; this stage makes no pieces", sm->Path());

    Check_Level_Price();
    Check_Data();
    Door_OnOff(false);

    RV_Super_Fever_bool = false;
    RV_Super_Fever_time = 0;
    if (RV_Button_Group[2]) RV_Button_Group[2]->interactable = !(_spawner && _spawner->isSuperFever);

    Stage_Income[p] = Current_Up_Income;
    SetStageButtons(p);
    if (_spawner) _spawner->DataSet();
    SetArrowButtons(p);
    return true;
}

// Makes the stage on first use and keeps it in Stage_Group. A failure leaves the slot empty, so
// the next call tries again. The index is not checked here; SetStage has done so.
kw::GameObject* GameManager::StageObject(int p) {
    if (Stage_Group[p]) return Stage_Group[p].Get();
    const std::string path = StageTemplate(p);
    kw::GameObject* stage = kw::Resources::Instantiate(path);
    if (!stage) {
        SetupError(path, "cannot be made: " + kw::Resources::LastError());
        return nullptr;
    }
    Stage_Group[p] = stage;
    return stage;
}

// Asked by the stage, next and previous buttons before they save, pay or change the number, so a
// template that cannot be loaded costs the player nothing. It only loads the template; the object
// is made in StageObject.
bool GameManager::CanEnterStage(int p) {
    if (p < 0 || p > LAST_STAGE) return false;
    if (Stage_Group[p]) return true;
    const std::string path = StageTemplate(p);
    if (kw::Resources::LoadTemplate(path)) return true;
    SetupError(path, "cannot be loaded, so the stage cannot be entered: " + kw::Resources::LastError());
    return false;
}

// Purchases, prices, parts and doors read the Current_ fields, not the stage. A value left out
// here would keep what the previous stage had.
void GameManager::CopyStageValues(StageManager& stage) {
    Current_Obj_Max_Level = stage.Obj_Max_Level;
    Current_Add_Object = stage.Add_Object;
    Current_Off_Object = stage.Off_Object;
    Current_Popcorn_Max_Level = stage.Popcorn_Max_Level;
    Current_Income_Max_Level = stage.Income_Max_Level;
    Current_Popcorn_Upgrade_Scope = stage.Popcorn_Upgrade_Scope;
    Current_Up_Income_Scope = stage.Up_Income_Scope;
    Current_Income_Upgrade_Scope = stage.Income_Upgrade_Scope;
    Current_Object_Upgrade_Scope = stage.Object_Upgrade_Scope;
    Current_Popcorn_Base_Price = stage.Popcorn_Upgrade_Base_Price;
    Current_Up_Income_Base_Price = stage.Up_Income_Base_Price;
    Current_Object_Base_Price = stage.Object_Upgrade_Base_Price;
    Current_Income_Upgrade_Base_Price = stage.Income_Upgrade_Base_Price;
    Current_NextLevel_Price = stage.NextLevel_Price;
    Current_Off_Num = stage.Off_Num;
}

void GameManager::Check_Data() {
    // Bounded by the parts there are, not by the level alone: a level from a damaged save or template
    // must not turn into millions of steps and log lines.
    const int parts = int(Current_Add_Object.size());
    const int shown = std::min(Current_Object_Level, parts);
    for (int k = 1; k <= shown; ++k) {
        if (Current_Add_Object[k - 1])
            Current_Add_Object[k - 1]->SetActive(true);
        else
            SetupError(StageTemplate(Current_Stage_Level) + " Add_Object[" + std::to_string(k - 1) + "]",
                       "unset; object level " + std::to_string(k) + " shows no part");
    }
    // A saved level above the stage's maximum counts as the maximum (another build may have raised it):
    // only levels the stage can reach need a part of their own.
    const int reachable = std::min(Current_Object_Level, std::max(0, Current_Obj_Max_Level));
    if (reachable > parts)
        SetupError(StageTemplate(Current_Stage_Level) + " Add_Object",
                   "has " + std::to_string(parts) + " parts; object levels " + std::to_string(parts + 1) +
                       " to " + std::to_string(reachable) + " show none");
    if (Current_Off_Num >= 1 && Current_Off_Num <= Current_Object_Level) {
        if (!Current_Off_Object.empty() && Current_Off_Object[0])
            Current_Off_Object[0]->SetActive(false);
        else
            SetupError(StageTemplate(Current_Stage_Level) + " Off_Object[0]",
                       "unset; nothing is removed at object level " + std::to_string(Current_Off_Num));
    }
}

void GameManager::Door_OnOff(bool isbool) {
    StartCoroutine(Cor_Door(isbool));
}

// Three cases: opening, which is done at once; closing during super fever, which waits before the
// open part goes; and plain closing, also done at once.
kw::Routine GameManager::Cor_Door(bool isbool) {
    // Each step acts on the doors of the stage on screen at that moment.
    auto part = [this](int index) -> kw::GameObject* {
        if (index < int(Current_Off_Object.size()) && Current_Off_Object[index])
            return Current_Off_Object[index].Get();
        SetupError(StageTemplate(Current_Stage_Level) + " Off_Object[" + std::to_string(index) + "]",
                   "unset; the stage's door part is missing");
        return nullptr;
    };
    // Holds part by reference. Both live in the coroutine's frame, so they remain valid across the
    // wait.
    auto show = [&part](int index, bool active) {
        if (kw::GameObject* go = part(index)) go->SetActive(active);
    };
    auto feverWidgets = [this](bool active) {
        SetActive(Fever_Img_Group, active);
        SetActive(Fever_Effect, active);
    };

    if (isbool) {
        show(StageManager::OFF_DOOR_CLOSED_A, false);
        show(StageManager::OFF_DOOR_CLOSED_B, false);
        show(StageManager::OFF_DOOR_OPEN, true);
        feverWidgets(true);
        SetActive(Full_Cam, true);
        co_return;
    }
    // isSuperFever stays set during the wait and is cleared only after it, together with the
    // release of the boost button.
    if (_spawner && _spawner->isSuperFever) {
        // The closed parts come back at once; the open one goes once the last burst has drained.
        RV_Super_Fever_bool = false;
        show(StageManager::OFF_DOOR_CLOSED_A, true);
        show(StageManager::OFF_DOOR_CLOSED_B, true);
        feverWidgets(false);
        co_await kw::WaitSeconds{2};
        show(StageManager::OFF_DOOR_OPEN, false);
        // Tested again, as the spawner may have changed or gone during the two seconds.
        if (_spawner) _spawner->isSuperFever = false;
        // Element 2 is the super fever boost; the scene hands over its four boost buttons in that
        // order.
        if (RV_Button_Group[2]) RV_Button_Group[2]->interactable = true;
        SetActive(Full_Cam, false);
        co_return;
    }
    show(StageManager::OFF_DOOR_CLOSED_A, true);
    show(StageManager::OFF_DOOR_CLOSED_B, true);
    show(StageManager::OFF_DOOR_OPEN, false);
    feverWidgets(false);
    SetActive(Full_Cam, false);
}

// Works in passes that must keep their order: hide all, show the reached ones, lock the current
// one, then hide the other group. With stages 0 to 4 reached and p = 4, the second pass shows 0 to
// 4 and the last hides 0 to 2, leaving 3 and 4.
void GameManager::SetStageButtons(int p) {
    for (auto& button : MPS_Button) {
        if (!button) continue; // reported when the buttons were looked up
        button->interactable = true;
        ResetNativeSize(*button);
        button->gameObject()->SetActive(false);
    }
    for (int i = 0; i <= std::min(Current_Max_Stage_Level, LAST_STAGE); ++i)
        if (MPS_Button[i]) MPS_Button[i]->gameObject()->SetActive(true);
    if (MPS_Button[p]) {
        MPS_Button[p]->interactable = false;
        ResetNativeSize(*MPS_Button[p]);
    }
    // Two groups of three: only the reached stages of the group on screen are offered.
    const int hiddenFirst = p < STAGE_GROUP_SIZE ? STAGE_GROUP_SIZE : 0;
    for (int i = hiddenFirst; i < hiddenFirst + STAGE_GROUP_SIZE; ++i)
        if (MPS_Button[i]) MPS_Button[i]->gameObject()->SetActive(false);
}

// Child 1 of the popcorn button is its label, child 0 the price. The arrows are only shown or
// hidden here; whether the next one can be pressed is decided each frame in Check_Button.
void GameManager::SetArrowButtons(int p) {
    if (Upgrade_Button[0]) {
        auto* label =
            Upgrade_Button[0]->transform()->childCount() > 1
                ? Upgrade_Button[0]->transform()->GetChild(1)->gameObject()->GetComponent<kw::UI::Text>()
                : nullptr;
        if (label) label->text = PopcornButtonLabel(p);
    }
    if (NextLevel_Button) NextLevel_Button->gameObject()->SetActive(p != LAST_STAGE);
    if (Previous_Button) Previous_Button->gameObject()->SetActive(p != 0);
}

void GameManager::NextLevel() {
    const int p = Current_Stage_Level;
    if (p >= LAST_STAGE || !CanEnterStage(p + 1)) return;
    const bool unlocks = p == Current_Max_Stage_Level;
    if (unlocks) {
        // The button's state is a frame old: a purchase in the same frame may have spent the money since.
        if (!(Money >= Current_NextLevel_Price)) return;
        Money = std::max(0.0, Money - Current_NextLevel_Price);
        Quillfen::EventTracker::ClearStage(p + 1, STAGE_EVENT_NAME);
        Quillfen::EventTracker::LogCustomEvent(PLAY_TIME_EVENT, {{PlayTimeKey(p), PlayTimeValue(_PlayTime)}});
        _PlayTime = 0;
        ++Current_Max_Stage_Level;
        Quillfen::EventTracker::TryStage(p + 2, STAGE_EVENT_NAME);
    }
    SaveProgress();
    ++Current_Stage_Level;
    Check_Level_Price();
    SetStage();
    // The new machine is on screen already; the celebration plays over it.
    if (unlocks) Juice.StageUnlocked();
}

// Going back is free and leaves the highest reached stage alone.
void GameManager::PreviousLevel() {
    if (Current_Stage_Level <= 0 || !CanEnterStage(Current_Stage_Level - 1)) return;
    SaveProgress();
    --Current_Stage_Level;
    Check_Level_Price();
    SetStage();
}

// Accepts reached stages only, whatever number the button passes.
void GameManager::StageButton(int stage) {
    if (stage < 0 || stage > std::min(Current_Max_Stage_Level, LAST_STAGE) || !CanEnterStage(stage)) return;
    SaveProgress();
    Current_Stage_Level = stage;
    Check_Level_Price();
    SetStage();
}

// Called before each stage change and after each purchase. A missing controller is reported and
// play goes on.
void GameManager::SaveProgress() {
    if (DataManager* save = DataManager::instance.Get())
        save->Save_Data();
    else
        SetupError("DataManager", "no save controller; stage levels are neither loaded nor saved");
}

} // namespace game
