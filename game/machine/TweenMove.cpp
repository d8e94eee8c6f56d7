/*
 * Picks one tween from _state in Start and leaves it looping, or, in the ToThrow state, starts
 * none and waits for trigger contacts. Each piece that enters then gets a tween of its own in
 * Throw, whose completion callback sets the piece's velocity.
 */
#include "game/machine/TweenMove.h"

#include "game/machine/PieceBody.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace game {

void TweenMove::Start() {
    _text = GetComponent<kw::UI::Text>();
    kw::Transform* t = transform();
    switch (_state) {
    // Axis 1 is y and axis 0 is x. The distance is relative: from y = 5 with Move_y = 2 the object
    // swings between 5 and 7.
    case State::Up_down_move:
        kw::Tweens::DOMoveAxis(t, 1, Move_y, Move_time)
            .SetRelative()
            .SetEase(_ease)
            .SetLoops(-1, kw::LoopType::Yoyo);
        break;
    case State::Left_Right_move:
        kw::Tweens::DOMoveAxis(t, 0, Move_x, Move_time)
            .SetRelative()
            .SetEase(_ease)
            .SetLoops(-1, kw::LoopType::Yoyo);
        break;
    // Restart jumps back to the starting place after each pass instead of travelling back as Yoyo
    // does.
    case State::ReStart_Left_Right_Move:
        kw::Tweens::DOMoveAxis(t, 0, Move_x, Move_time)
            .SetRelative()
            .SetEase(_ease)
            .SetLoops(-1, kw::LoopType::Restart);
        break;
    case State::Scale:
        // Relative too: the default 0.2 takes a scale of 1 up to 1.2 and back.
        kw::Tweens::DOScale(t, Add_Sacle, Scale_time)
            .SetRelative()
            .SetEase(_ease)
            .SetLoops(-1, kw::LoopType::Yoyo);
        break;
    case State::Rot:
        kw::Tweens::DORotate(t, Rot, Rot_time).SetRelative().SetEase(_ease).SetLoops(-1, kw::LoopType::Yoyo);
        break;
    case State::Text_onoff: {
        kw::UI::Text* text = _text.Get();
        if (!text) {
            kw::Log::Error("TweenMove", "_state Text_onoff: no text widget on this object; nothing blinks",
                           Path());
            break;
        }
        // The tween loops without end, so the callbacks hold a Ref and not the raw pointer; once
        // the text is gone, the setter does nothing.
        kw::Ref<kw::UI::Text> ref(text);
        // Toward white, alpha untouched.
        kw::Tweens::DOColor(
            text, [ref] { return ref ? ref->color : kw::Color::White(); },
            [ref](kw::Color c) {
                if (ref) ref->SetColor(c);
            },
            kw::Color{1, 1, 1, 0}, Move_time)
            .SetRelative()
            .SetEase(_ease)
            .SetLoops(-1, kw::LoopType::Yoyo);
        break;
    }
    case State::ToThrow:
    case State::None:
        break;
    }
}

void TweenMove::OnTriggerEnter(kw::Collider* other) {
    if (_state != State::ToThrow) return;
    // Piece gives null for a collider that does not belong to a piece, and such contacts are
    // ignored.
    if (kw::GameObject* piece = PieceBody::Piece(other)) Throw(piece->transform());
}

void TweenMove::Throw(kw::Transform* piece) {
    if (transform()->childCount() == 0) {
        kw::Log::Error("TweenMove", "_state ToThrow: no child to carry pieces to; the piece goes on its way",
                       Path());
        return;
    }
    // Read once on entry, so a child that moves during the carry is not followed.
    const kw::Vector3 to = transform()->GetChild(0)->position();
    // The callback runs Move_time later, when the piece or this object may be gone; the references
    // let it notice and give up.
    kw::Ref<kw::Transform> pieceRef(piece);
    kw::Ref<kw::Transform> self(transform());
    kw::Tweens::Sequence(piece)
        .Append(kw::Tweens::DOMove(piece, to, Move_time).SetEase(kw::Ease::Linear))
        .OnComplete([pieceRef, self] {
            kw::Transform* p = pieceRef.Get();
            kw::Transform* s = self.Get();
            if (!p || !s) return;
            // The forward axis is read on arrival, so an object that has turned meanwhile throws
            // along its new direction. The velocity is replaced, not added to.
            if (auto* body = p->gameObject()->GetComponent<kw::Rigidbody>())
                body->SetVelocity(s->forward() * THROW_SPEED);
        });
}

} // namespace game
