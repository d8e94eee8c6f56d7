#pragma once
// The global tween manager the frame loop steps, with one-line shortcuts for transforms and any float.
// Every shortcut targets its transform, so a destroyed object ends its tweens quietly and
// Kill(transform) ends them on purpose.
#include "platform/engine/tween/TweenManager.h"

namespace kw {

class Transform;
class Object;

class Tweens {
public:
    static TweenManager& Manager();

    static TweenHandle DOMove(Transform* t, Vector3 to, float duration);
    static TweenHandle DOLocalMove(Transform* t, Vector3 to, float duration);
    // One axis: 0 x, 1 y, 2 z.
    static TweenHandle DOMoveAxis(Transform* t, int axis, float to, float duration);
    static TweenHandle DOLocalMoveAxis(Transform* t, int axis, float to, float duration);
    static TweenHandle DOScale(Transform* t, Vector3 to, float duration);
    static TweenHandle DOScale(Transform* t, float to, float duration) { return DOScale(t, Vector3{to, to, to}, duration); }
    static TweenHandle DORotate(Transform* t, Vector3 euler, float duration);
    static TweenHandle DOLocalRotate(Transform* t, Vector3 euler, float duration);
    // Any float through a getter and setter, owned by target (may be null: lives until it ends).
    static TweenHandle DOFloat(const Object* target, std::function<float()> get, std::function<void(float)> set,
                               float to, float duration);
    static TweenHandle DOColor(const Object* target, std::function<Color()> get, std::function<void(Color)> set,
                               Color to, float duration);
    static SequenceHandle Sequence(const Object* target = nullptr);
    // Ends the tweens and sequences whose target is target; for a game object, also those of its components
    // (the shortcuts above target the transform). A component's Kill ends that component's only.
    static int Kill(const Object* target, bool complete = false);
};

} // namespace kw
