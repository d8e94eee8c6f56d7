/*
 * Runs the press as a repeating tween timeline. OnEnable restarts Cor_Press, which has Press build
 * a new sequence every Period without waiting for the last one to end. Part way through each
 * sequence a callback runs Squeeze, which works on the pieces found in the box at that moment.
 * OnTriggerExit stands apart from the timeline and brings a leaving piece back to its own scale.
 */
#include "game/machine/Compressor.h"

#include "game/machine/Popcorn.h"

#include "game/core/GameManager.h"
#include "game/machine/PieceBody.h"
#include "game/machine/Popcorn.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace game {

namespace {
enum ReportBit : unsigned { NO_DOOR = 1u << 0 };
} // namespace

void Compressor::Awake() {
    kw::Transform* t = transform();
    for (int i = 0; i < 2; ++i)
        if (i < t->childCount()) Door[size_t(i)] = t->GetChild(i);
}

void Compressor::OnEnable() {
    if (!_gamemanager) _gamemanager = GameManager::instance;
    // The old loop is stopped first, so enabling the press again does not leave two loops starting
    // presses.
    StopCoroutine(_cor);
    _cor = StartCoroutine(Cor_Press());
}

float Compressor::Period() const {
    // With the defaults this is 2 + 0.3 + 1 + 1 + 1.6 = 5.9 s, while one sequence lasts 8.3 s, so
    // two presses overlap for about 2.4 s.
    return 4 * Door_Interval + Down_Move_Interval + Up_Move_Interval + Waiting_Interval + PERIOD_EXTRA;
}

kw::Routine Compressor::Cor_Press() {
    co_await kw::NextFrame{};
    co_await kw::NextFrame{};
    while (true) {
        Press();
        co_await kw::WaitSeconds{Period()};
        co_await kw::NextFrame{};
    }
}

kw::TweenHandle Compressor::TurnDoor(int index, kw::Vector3 to) const {
    kw::Transform* door = Door[size_t(index)].Get();
    if (!door) return {};
    return kw::Tweens::DOLocalRotate(door, to, Door_Interval);
}

kw::SequenceHandle Compressor::Press() {
    if (!Door[0] || !Door[1])
        ReportOnce(NO_DOOR, "Door: the press needs two children as its doors; it presses without them");
    kw::Transform* t = transform();
    kw::SequenceHandle s = kw::Tweens::Sequence(t);
    // Both doors swing together; a missing one leaves a wait of the same length in its place.
    auto doors = [&](kw::Vector3 to) {
        s.Append(TurnDoor(0, to));
        s.Join(TurnDoor(1, to));
        if (!Door[0] && !Door[1]) s.AppendInterval(Door_Interval);
    };
    doors(Door_Rot);
    s.AppendInterval(Door_Interval);
    doors(Rot_Zero);
    s.Append(kw::Tweens::DOLocalMoveAxis(t, 1, Min_Y, Down_Move_Interval).SetEase(_ease));
    s.AppendInterval(PAUSE_BEFORE_SHAKE);
    // Even steps grow the press and odd ones bring it back to 1, so SHAKE_STEPS must be even: with
    // 10, the last step (i = 9) ends at normal size.
    for (int i = 0; i < SHAKE_STEPS; ++i)
        s.Append(kw::Tweens::DOScale(t, i % 2 == 0 ? SHAKE_SCALE : 1.0f, SHAKE_STEP_TIME));
    doors(Door_Rot);
    // The callback holds a Ref instead of this, because the press may be gone by the time the
    // sequence reaches it.
    kw::Ref<Compressor> self(this);
    // With the defaults this point lies at 5.3 s of the 8.3 s timeline, but the OutCubic ease set
    // below reaches it after about 2.4 s.
    s.AppendCallback([self] {
        if (self) self->Squeeze();
    });
    s.AppendInterval(Waiting_Interval);
    s.Append(kw::Tweens::DOLocalMoveAxis(t, 1, Max_Y, Up_Move_Interval).SetEase(_ease));
    s.AppendInterval(Waiting_Interval);
    // The whole timeline is eased, not the shake steps: fast at first, slow toward the end.
    s.SetEase(kw::Ease::OutCubic);
    return s;
}

void Compressor::Squeeze() {
    if (!gameObject()->activeInHierarchy()) return;
    // Coll_Size is the full size of the box, while the query takes half extents, so a size of 4
    // reaches 2 to each side.
    const std::vector<kw::Collider*> hits =
        kw::Physics::OverlapBox(transform()->position(), Coll_Size * 0.5f);
    _colls.assign(hits.begin(), hits.end());
    for (kw::Collider* c : hits) {
        kw::GameObject* go = PieceBody::Piece(c);
        if (!go) continue;
        // r sets the strength as well as the side, so a kick can be weaker than Min_Force: r =
        // -0.5 with F = 950 pushes by -475 along x.
        const float r = kw::Random::Range(-1.0f, 1.0f);
        const float F = kw::Random::Range(Min_Force, Max_Force);
        if (auto* body = go->GetComponent<kw::Rigidbody>())
            body->AddForce({r * F, 0, 0}, kw::ForceMode::Force);
        if (auto* look = go->GetComponent<kw::MeshRenderer>()) {
            look->mesh = Change_Mesh;
            look->SetColor(_ChangeMat);
        }
    }
}

void Compressor::OnTriggerExit(kw::Collider* other) {
    kw::GameObject* go = PieceBody::Piece(other);
    if (!go) return;
    // Back to the piece's own size: a template made at another scale than 1 (thick coins) would otherwise
    // shrink for good at its first press, collider and all.
    const auto* piece = go->GetComponent<Popcorn>();
    kw::Tweens::DOScale(go->transform(), piece ? piece->RestScale() : kw::Vector3::One(), RESTORE_TIME);
}

void Compressor::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    _reported |= bit;
    kw::Log::Error("Compressor", message, Path());
}

} // namespace game
