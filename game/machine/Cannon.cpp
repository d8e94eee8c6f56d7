/*
 * Turns mouse input into an aim and a volley: Update records the drag and has DragAim work out the
 * aim, and the release starts a coroutine that gets each bullet from NextBullet and pushes it by
 * ShotForce. A bullet made here refers back to this cannon, so it returns through TakeBack into
 * _spent, where NextBullet looks first. Dir and _distance are shared by the preview and by running
 * volleys, so a new drag also steers the shots still to come.
 */
#include "game/machine/Cannon.h"

#include "game/machine/Bullet.h"
#include "game/machine/DragAim.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"

namespace game {

namespace {
enum ReportBit : unsigned { NO_TEMPLATE = 1u << 0, NO_BODY = 1u << 1 };
} // namespace

void Cannon::Start() {
    // A muzzle that is already set wins over the first child; with neither, Muzzle falls back to
    // the cannon's own position.
    if (!Bullet_Spawn_Pos && transform()->childCount() > 0) Bullet_Spawn_Pos = transform()->GetChild(0);
    _line = GetComponent<kw::LineRenderer>();
    _waitseconds = Shoot_Interval;
}

void Cannon::Update() {
    if (kw::Input::GetMouseButtonDown(0)) {
        Start_Pos = kw::Input::MousePosition();
    } else if (kw::Input::GetMouseButton(0)) {
        End_Pos = kw::Input::MousePosition();
        DragAim::Aim(Start_Pos, End_Pos, Dir, _distance);
        DrawLine();
        const kw::Vector3 p = transform()->position();
        transform()->LookAt(p + Dir);
    } else if (kw::Input::GetMouseButtonUp(0)) {
        StartCoroutine(Cor_Shoot());
    }
}

kw::Vector3 Cannon::Muzzle() const {
    return Bullet_Spawn_Pos ? Bullet_Spawn_Pos->position() : transform()->position();
}

void Cannon::DrawLine() {
    // The drawn speed is the shot force scaled by _sense: with the defaults, a drag of 100 gives a
    // force of 300 and a drawn speed of 6.
    if (kw::LineRenderer* line = _line.Get())
        DragAim::DrawParabola(*line, Muzzle(), Dir * _distance * Power * _sense, Line_MaxTime,
                              Line_DivisionTime);
}

kw::Routine Cannon::Cor_Shoot() {
    for (int i = 0; i < Max_Bullet_Count; ++i) {
        kw::GameObject* bullet = NextBullet(Muzzle());
        if (!bullet) {
            ReportOnce(NO_TEMPLATE, std::string(BULLET_TEMPLATE) + ": " + kw::Resources::LastError() +
                                        "; the cannon fires nothing");
            co_return;
        }
        Current_Bullet = bullet->transform();
        if (auto* body = bullet->GetComponent<kw::Rigidbody>())
            body->AddForce(ShotForce(), kw::ForceMode::Force);
        else
            ReportOnce(NO_BODY, std::string(BULLET_TEMPLATE) + ": no Rigidbody; bullets are not pushed");
        co_await kw::WaitSeconds{_waitseconds};
    }
}

kw::GameObject* Cannon::NextBullet(kw::Vector3 at) {
    // Bullets destroyed while waiting are dropped here, so the loop ends with a usable bullet or
    // an empty list.
    while (!_spent.empty()) {
        Bullet* spent = _spent.back().Get();
        _spent.pop_back();
        if (!spent || spent->gameObject()->IsDestroying()) continue;
        // Placed first, so its body comes back where it is fired from.
        spent->transform()->SetPositionAndRotation(at, kw::Quaternion::Identity());
        // The age is reset before the bullet is active again; otherwise its next Update would find
        // the lifetime over and hand it straight back.
        spent->Rearm();
        spent->gameObject()->SetActive(true);
        return spent->gameObject();
    }
    kw::GameObject* made = kw::Resources::Instantiate(BULLET_TEMPLATE);
    if (!made) return nullptr;
    made->transform()->SetPositionAndRotation(at, kw::Quaternion::Identity());
    if (auto* bullet = made->GetComponent<Bullet>()) bullet->_cannon = this;
    return made;
}

void Cannon::TakeBack(Bullet& bullet) {
    if (Current_Bullet == bullet.transform()) Current_Bullet = {};
    bullet.gameObject()->SetActive(false);
    _spent.emplace_back(&bullet);
}

void Cannon::OnDestroy() {
    // Bullets in flight are not in this list and are left to end by their own lifetime.
    for (const kw::Ref<Bullet>& spent : _spent)
        if (Bullet* b = spent.Get(); b && !b->gameObject()->IsDestroying()) kw::Destroy(b->gameObject());
    _spent.clear();
}

void Cannon::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    _reported |= bit;
    kw::Log::Error("Cannon", message, Path());
}

} // namespace game
