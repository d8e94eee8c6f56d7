/*
 * Dyes and pays for the pieces that enter its trigger. OnTriggerEnter narrows the collider down to
 * a piece, and Receive then works in a fixed order: dye, pay, refill the text pool, show the sum.
 * A timer coroutine started on enable adds to Floating_Current_time, which Receive compares with
 * the limit and resets, so the limit holds back texts but not payments.
 */
#include "game/machine/ColorChanger.h"

#include "game/core/GameManager.h"
#include "game/machine/FloatingMoneyText.h"
#include "game/machine/PieceBody.h"
#include "game/machine/Popcorn.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace game {

namespace {
// Each fault has its own bit in _reported, so a stream of pieces logs it once and one fault does
// not silence another.
enum ReportBit : unsigned {
    NO_CONTROLLER = 1u << 0,
    NO_DYES = 1u << 1,
    BAD_TYPE = 1u << 2,
    NO_FLOATING_POOLS = 1u << 3,
    NO_FLOATING_TEXT = 1u << 4,
};
} // namespace

void ColorChanger::OnEnable() {
    if (!_gamemanager) _gamemanager = GameManager::instance;
    StartCoroutine(Cor_Timer());
}

// Like the goal's: the wait is measured once, when the timer starts; the time added is each frame's own.
kw::Routine ColorChanger::Cor_Timer() {
    const float wait = kw::Time::deltaTime;
    while (true) {
        co_await kw::WaitSeconds{wait};
        Floating_Current_time += kw::Time::deltaTime;
    }
}

void ColorChanger::OnTriggerEnter(kw::Collider* other) {
    if (kw::GameObject* go = PieceBody::Piece(other))
        if (Popcorn* piece = go->GetComponent<Popcorn>()) Receive(*piece);
}

void ColorChanger::Receive(Popcorn& piece) {
    // A second chance to find the controller, in case it was not there yet on enable.
    if (!_gamemanager) _gamemanager = GameManager::instance;
    GameManager* gm = _gamemanager.Get();
    if (!gm) {
        ReportOnce(NO_CONTROLLER, "_gamemanager: no GameManager in the scene; pieces pass undyed and unpaid");
        return;
    }

    if (piece.PopcornState == Popcorn::State::Type0) {
        if (_ChangeMat.empty()) {
            // Nothing to draw a dye from: the piece stays plain rather than turning dyed without a colour.
            ReportOnce(NO_DYES, "_ChangeMat: empty; pieces pass without being dyed");
        } else if (TypeNum != 1 && TypeNum != 2) {
            ReportOnce(BAD_TYPE, "TypeNum: " + std::to_string(TypeNum) +
                                     " is no dyed state (1 or 2); pieces pass without being dyed");
        } else {
            // The index must stay below the size, so the upper bound counts as exclusive: three
            // colours give 0, 1 or 2.
            const int i = kw::Random::Range(0, int(_ChangeMat.size()));
            piece.SetMat(_ChangeMat[size_t(i)]);
            gm->Add_Order_count(GameManager::Order::ColorChange);
            piece.PopcornState = static_cast<Popcorn::State>(TypeNum);
        }
    }

    // Paid after the dye, so a piece dyed just now already earns by its new state.
    gm->ManagerAddMoney(static_cast<int>(piece.PopcornState));

    // Refilled before the display below, so that Show can find a free text even when the last one
    // has just been used.
    if (gm->Floating_Waiting_Pool && gm->Floating_Waiting_Pool->childCount() == 0)
        gm->Add_Floating_Pool(gm->Add_Pool_Size);

    // The timer restarts before the text is tried, so a failed display also waits for the next
    // turn. At 0.3 s, pieces arriving 0.1 s after a text are paid without one.
    if (Floating_Current_time >= Floating_Max_Time) {
        Floating_Current_time = 0;
        const double amount =
            piece.PopcornState == Popcorn::State::Type3 ? gm->temp_money * 3 : gm->temp_money;
        const kw::Vector3 p = piece.transform()->position();
        const auto shown =
            FloatingMoneyText::Show(*gm, {p.x, p.y + TEXT_LIFT, TEXT_DEPTH}, {0, TEXT_RISE, 0}, amount);
        if (shown == FloatingMoneyText::Result::NoPools)
            ReportOnce(
                NO_FLOATING_POOLS,
                "GameManager.Floating_Waiting_Pool / Floating_Using_Pool: not set; no floating money texts");
        else if (shown == FloatingMoneyText::Result::NoLabel)
            ReportOnce(NO_FLOATING_TEXT,
                       "Floating_Money: its child 1 has no text widget; the amount is not shown");
    }
}

void ColorChanger::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    _reported |= bit;
    kw::Log::Error("ColorChanger", message, Path());
}

} // namespace game
