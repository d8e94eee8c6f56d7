/*
 * Follows one mouse drag through Update: the press places a ball and records the start, each held
 * frame recomputes Dir2 and _distance and redraws the preview, and the release throws with those
 * last values. The three steps share their state through the fields, so their order matters.
 */
#include "game/machine/Sling.h"

#include "game/machine/DragAim.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"

namespace game {

namespace {
enum ReportBit : unsigned { NO_CAMERA = 1u << 0, NO_TEMPLATE = 1u << 1, NO_BODY = 1u << 2 };
} // namespace

void Sling::Start() {
    _line = GetComponent<kw::LineRenderer>();
}

void Sling::Update() {
    if (kw::Input::GetMouseButtonDown(0)) {
        Press();
    } else if (kw::Input::GetMouseButton(0)) {
        End_Pos = kw::Input::MousePosition();
        DragAim::Aim(Start_Pos, End_Pos, Dir2, _distance);
        // The line is optional: without a LineRenderer the aim is still computed and the throw
        // works. At a _distance of 100 the preview gets Dir2 * 100 * 0.02, while the throw uses
        // Dir2 * 100.
        if (kw::LineRenderer* line = _line.Get())
            DragAim::DrawParabola(*line, {_pos.x, _pos.y, 0}, Dir2 * _distance * _sense, Parabola_time,
                                  Parabola_Division_time);
    } else if (kw::Input::GetMouseButtonUp(0)) {
        Throw();
    }
}

void Sling::Press() {
    Start_Pos = kw::Input::MousePosition();
    kw::Camera* cam = kw::Camera::main();
    if (!cam) {
        ReportOnce(NO_CAMERA, "no main camera to place the ball by; the sling places nothing");
        return;
    }
    _pos = cam->ScreenToWorldPoint({Start_Pos.x, Start_Pos.y, 0});
    kw::GameObject* ball = kw::Resources::Instantiate(Ball);
    if (!ball) {
        ReportOnce(NO_TEMPLATE,
                   "Ball \"" + Ball + "\": " + kw::Resources::LastError() + "; the sling places nothing");
        return;
    }
    // The ball is put on the z = 0 plane, where the preview also starts, whatever depth the camera
    // conversion gave.
    ball->transform()->SetPositionAndRotation({_pos.x, _pos.y, 0}, kw::Quaternion::Identity());
    _ball = ball->transform();
}

void Sling::Throw() {
    kw::Transform* ball = _ball.Get();
    if (!ball) return; // no ball was placed
    auto* body = ball->gameObject()->GetComponent<kw::Rigidbody>();
    if (!body) {
        ReportOnce(NO_BODY, "Ball \"" + Ball + "\": no Rigidbody; the ball cannot be thrown");
        return;
    }
    // A kinematic body ignores forces, so this has to come before AddForce.
    body->SetKinematic(false);
    body->AddForce(Dir2 * _distance, kw::ForceMode::Force);
}

void Sling::ReportOnce(unsigned bit, const std::string& message) {
    if (_reported & bit) return;
    _reported |= bit;
    kw::Log::Error("Sling", message, Path());
}

} // namespace game
