/*
 * Drives a chain of transforms in which element 0 of BodyParts is the steered head and each later
 * part eases towards the one before it. Start grows the chain to its first length, and LateUpdate
 * moves it before the Q key may add a part, so a new part first follows on the next frame.
 */
#include "game/machine/SnakeMovement.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
enum ReportBit : unsigned { NO_HEAD = 1u << 0, NO_TEMPLATE = 1u << 1 };

// Spherical interpolation of two points taken as vectors from the origin: the direction turns on the
// great circle, the length goes linearly. Nearly parallel or opposite vectors fall back to a straight line.
kw::Vector3 SlerpVector(kw::Vector3 a, kw::Vector3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float la = a.Magnitude(), lb = b.Magnitude();
    // A zero-length vector has no direction to normalise.
    if (la < 1e-6f || lb < 1e-6f) return kw::Vector3::LerpUnclamped(a, b, t);
    const kw::Vector3 ua = a / la, ub = b / lb;
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float cosine = std::clamp(kw::Vector3::Dot(ua, ub), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    if (sine < 1e-5f) return kw::Vector3::LerpUnclamped(a, b, t);
    // For a = (2, 0, 0), b = (0, 4, 0) and t = 0.5 the angle is 90 degrees, both weights are 0.707
    // and the length is 3, giving about (2.12, 2.12, 0).
    const kw::Vector3 dir = (ua * std::sin((1 - t) * angle) + ub * std::sin(t * angle)) / sine;
    return dir * (la + (lb - la) * t);
}
} // namespace

void SnakeMovement::Start() {
    // Counts from 1 because the head is already in the list: a beginsize of 5 adds 4 parts.
    for (int i = 1; i < beginsize; ++i)
        AddBodyPart();
}

void SnakeMovement::LateUpdate() {
    Move();
    if (kw::Input::GetKeyDown(kw::KeyCode::Q)) AddBodyPart();
}

void SnakeMovement::AddBodyPart() {
    kw::Transform* last = BodyParts.empty() ? nullptr : BodyParts.back().Get();
    if (!last) {
        ReportOnce(NO_HEAD, "BodyParts: no head (element 0) or a lost last part; no part is added");
        return;
    }
    kw::GameObject* part = kw::Resources::Instantiate(bodyprefab, transform());
    if (!part) {
        ReportOnce(NO_TEMPLATE,
                   "bodyprefab \"" + bodyprefab + "\": " + kw::Resources::LastError() + "; no part is added");
        return;
    }
    // The new part starts exactly on the last one; at distance 0 its follow step is 0 while
    // mindistance is positive, so it waits until that part moves away.
    part->transform()->SetPositionAndRotation(last->position(), last->rotation());
    BodyParts.emplace_back(part->transform());
}

void SnakeMovement::Move() {
    if (BodyParts.empty() || !BodyParts[0]) return;
    float s = speed;
    if (kw::Input::GetKey(kw::KeyCode::W)) s *= 2;

    kw::Transform* head = BodyParts[0].Get();
    head->Translate(head->forward() * s * kw::Time::smoothDeltaTime, /*worldSpace=*/true);
    const float axis = kw::Input::GetAxis("Horizontal");
    if (axis != 0) head->Rotate({0, rotationspeed * kw::Time::deltaTime * axis, 0});

    // Runs from head to tail, so each part chases a position already updated this frame.
    for (size_t i = 1; i < BodyParts.size(); ++i) {
        curBodyPart = BodyParts[i];
        PrevBodyPart = BodyParts[i - 1];
        kw::Transform* c = curBodyPart.Get();
        kw::Transform* p = PrevBodyPart.Get();
        // A lost part is skipped, and so is the one right behind it, which has nothing to follow;
        // the others keep moving.
        if (!c || !p) continue;
        dis = kw::Vector3::Distance(p->position(), c->position());
        // The step grows with the gap, so stragglers catch up: s 5, 0.02 s, dis 0.5 and
        // mindistance 0.25 give 0.2. The cap below limits it on long frames or wide gaps, and a
        // mindistance of 0 avoids the division.
        float T = mindistance > 0 ? s * kw::Time::deltaTime * dis / mindistance : MAX_FOLLOW_STEP;
        T = std::min(T, MAX_FOLLOW_STEP);
        c->SetPosition(SlerpVector(c->position(), p->position(), T));
        c->SetRotation(kw::Quaternion::Slerp(c->rotation(), p->rotation(), T));
    }
}

void SnakeMovement::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    _reported |= bit;
    kw::Log::Error("SnakeMovement", message, Path());
}

} // namespace game
