/*
 * Turns the object once per frame from a coroutine that OnEnable restarts.
 */
#include "game/machine/RotObj.h"

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace game {

void RotObj::OnEnable() {
    // A routine still running would add its own turn to the new one's.
    StopCoroutine(_cor);
    _cor = StartCoroutine(Cor_Rot());
}

kw::Routine RotObj::Cor_Rot() {
    co_await kw::NextFrame{};
    while (true) {
        const float s = isRevers ? -Rot_Speed : Rot_Speed;
        switch (_Dir) {
        case Rot_Dir::X:
            Rot = {s, 0, 0};
            break;
        case Rot_Dir::Y:
            Rot = {0, s, 0};
            break;
        case Rot_Dir::Z:
            Rot = {0, 0, s};
            break;
        }
        // The second factor is Rot_Speed, not s, whose square would lose the reversed sign.
        // Rot_Speed 10 over 0.02 s turns 2 degrees.
        transform()->Rotate(Rot * kw::Time::deltaTime * Rot_Speed);
        co_await kw::NextFrame{};
    }
}

} // namespace game
