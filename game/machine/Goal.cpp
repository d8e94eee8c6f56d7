/*
 * Handles a piece's arrival: the trigger filters by tag and component, then Receive pays through
 * the controller, counts the piece, perhaps shows a text, and finally keeps or recycles it. A
 * coroutine adds up Floating_Current_time, and Receive sets it back to 0 whenever a text is due;
 * the hand-over to the store shares that limit. The piece's spawner is optional: it supplies the
 * statistics and a fallback pool.
 */
#include "game/machine/Goal.h"

#include "game/core/GameManager.h"
#include "game/machine/FloatingMoneyText.h"
#include "game/machine/Popcorn.h"
#include "game/machine/Spawner.h"
#include "game/store/StoreManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"

namespace game {

namespace {
constexpr const char* TAG = "Goal";
constexpr const char* PIECE_TAG = "Popcorn";

// One bit per message, so a single unsigned remembers which were logged: after 1 and 4 it holds 5.
enum ReportBit : unsigned {
    NO_CONTROLLER = 1u << 0,
    NO_FLOATING_POOLS = 1u << 1,
    NO_FLOATING_TEXT = 1u << 2,
    NO_WAITING_POOL = 1u << 4,
    NO_STORE = 1u << 5,
};
} // namespace

void Goal::OnEnable() {
    StartCoroutine(Cor_Timer());
}

// Pulses without end: with the defaults a scale of 1 grows to 1.2 in 0.2 s and shrinks back in the
// next 0.2 s.
void Goal::Start() {
    kw::Tweens::DOScale(transform(), add_size, Interval)
        .SetRelative()
        .SetEase(kw::Ease::Linear)
        .SetLoops(-1, kw::LoopType::Yoyo);
    _gamemanager = GameManager::instance;
}

// The wait is measured once, at the frame the timer starts; the time added is each resuming frame's own.
kw::Routine Goal::Cor_Timer() {
    const float wait = kw::Time::deltaTime;
    while (true) {
        co_await kw::WaitSeconds{wait};
        Floating_Current_time += kw::Time::deltaTime;
    }
}

void Goal::OnTriggerEnter(kw::Collider* other) {
    if (!other) return;
    kw::GameObject* go = other->gameObject();
    if (!go->CompareTag(PIECE_TAG)) return;
    if (Popcorn* piece = go->GetComponent<Popcorn>()) Receive(*piece);
}

void Goal::Receive(Popcorn& piece) {
    // Looked up again here because a piece may arrive while the reference is still empty.
    if (!_gamemanager) _gamemanager = GameManager::instance;
    GameManager* gm = _gamemanager.Get();
    // Leaves before anything is counted, and the piece stays in play as it is.
    if (!gm) {
        ReportOnce(NO_CONTROLLER,
                   "_gamemanager: no GameManager in the scene; pieces are neither paid nor recycled");
        return;
    }
    Spawner* owner = piece._owner.Get();

    const int state = static_cast<int>(piece.PopcornState);
    gm->ManagerAddMoney(state);
    ++Current_Count;
    if (owner) ++owner->Stats.Paid;

    // Refilled before a text is asked for, since Show gives up on an empty waiting pool.
    if (gm->Floating_Waiting_Pool && gm->Floating_Waiting_Pool->childCount() == 0)
        gm->Add_Floating_Pool(gm->Add_Pool_Size);

    if (Floating_Current_time >= Floating_Max_Time) {
        // Reset before the text is tried, so one refused for lack of room also waits a full
        // interval.
        Floating_Current_time = 0;
        const double amount =
            piece.PopcornState == Popcorn::State::Type3 ? gm->temp_money * 3 : gm->temp_money;
        // The call stands first in the condition so that the text is shown even for a piece
        // without a spawner.
        if (ShowFloatingText(*gm, piece, amount) && owner) ++owner->Stats.FloatingTexts;
        if (!gm->isStore_Hide) {
            if (StoreManager* store = gm->_storemanager.Get())
                store->AddCount(state);
            else
                ReportOnce(NO_STORE, "GameManager._storemanager: not set while the store is on; sold pieces "
                                     "are not handed to it");
        }
    }

    kw::Transform* t = piece.transform();
    // A kept piece is already paid; it stays active, becomes a child of the goal and skips the
    // recycling below.
    if (isFull) {
        t->SetParent(transform());
        if (owner) ++owner->Stats.Kept;
        return;
    }

    // The goal's own pool wins over the spawner's. With neither, the piece has been paid but stays
    // active where it is.
    kw::Transform* pool = _waiting_Pool.Get();
    if (!pool && owner) pool = owner->Waiting_Pool.Get();
    if (!_waiting_Pool)
        ReportOnce(NO_WAITING_POOL,
                   "_waiting_Pool: not set; pieces go back to the pool of the spawner that made them");
    if (!pool) return;
    // Out of play first, so the move to the pool and the new look happen on an inactive piece.
    piece.gameObject()->SetActive(false);
    t->SetParent(pool);
    piece.SetMat(Base_Mat);
    if (!Base_Mesh.empty() && piece.Mesh() != Base_Mesh) piece.SetMesh(Base_Mesh);
}

bool Goal::ShowFloatingText(GameManager& gm, Popcorn& piece, double amount) {
    const auto shown = FloatingMoneyText::Show(gm, piece.transform()->position() + FLOATING_TEXT_OFFSET,
                                               Floating_End_Offset, amount);
    if (shown == FloatingMoneyText::Result::NoPools)
        ReportOnce(
            NO_FLOATING_POOLS,
            "GameManager.Floating_Waiting_Pool / Floating_Using_Pool: not set; no floating money texts");
    else if (shown == FloatingMoneyText::Result::NoLabel)
        ReportOnce(NO_FLOATING_TEXT,
                   "Floating_Money: its child 1 has no text widget; the amount is not shown");
    // A text without a label still counts as shown, because it took a place and is rising; an
    // empty pool or no room returns false without a log line.
    return shown == FloatingMoneyText::Result::Shown || shown == FloatingMoneyText::Result::NoLabel;
}

void Goal::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    _reported |= bit;
    kw::Log::Error(TAG, message, Path());
}

} // namespace game
