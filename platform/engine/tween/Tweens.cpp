/*
 * Turns a transform, or a getter and setter pair, into a tween on the one TweenManager reached
 * through the engine. Each value shortcut hands the manager closures that read and write the
 * value, with an end value and a duration, then ties the handle to its target through Owned. The
 * manager is stepped in the frame loop's Tweens phase, and Kill finds tweens again by target.
 */
#include "platform/engine/tween/Tweens.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace kw {

namespace {
// The closures capture bare pointers, so the target's life token is passed along with its address.
// A null target leaves the handle unchanged and unowned.
TweenHandle Owned(TweenHandle h, const Object* target) {
    return target ? h.SetTarget(target->LifeToken(), target) : h;
}
} // namespace

TweenManager& Tweens::Manager() {
    return Engine::Get().Subsystem<TweenManager>([](Engine& engine) {
        auto tweens = std::make_unique<TweenManager>();
        // The callback keeps a raw pointer because ownership leaves with the return below; moving
        // the unique_ptr does not move the manager, so the address stays good while the engine
        // holds it.
        engine.Loop().Add(FramePhase::Tweens, [raw = tweens.get()](float dt) { raw->Update(dt); });
        return tweens;
    });
}

TweenHandle Tweens::DOMove(Transform* t, Vector3 to, float d) {
    return Owned(Manager().To([t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, to, d), t);
}

TweenHandle Tweens::DOLocalMove(Transform* t, Vector3 to, float d) {
    return Owned(Manager().To([t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, d), t);
}

TweenHandle Tweens::DOMoveAxis(Transform* t, int axis, float to, float d) {
    return Owned(Manager().To([t, axis] { return t->position()[axis]; },
                              [t, axis](float v) {
                                  // The whole position is read again on each step, so the other
                                  // two axes keep whatever was written meanwhile and an x tween
                                  // can run beside a y tween.
                                  Vector3 p = t->position();
                                  p[axis] = v;
                                  t->SetPosition(p);
                              },
                              to, d),
                 t);
}

TweenHandle Tweens::DOLocalMoveAxis(Transform* t, int axis, float to, float d) {
    return Owned(Manager().To([t, axis] { return t->localPosition()[axis]; },
                              [t, axis](float v) {
                                  Vector3 p = t->localPosition();
                                  p[axis] = v;
                                  t->SetLocalPosition(p);
                              },
                              to, d),
                 t);
}

TweenHandle Tweens::DOScale(Transform* t, Vector3 to, float d) {
    return Owned(Manager().To([t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, d), t);
}

TweenHandle Tweens::DORotate(Transform* t, Vector3 euler, float d) {
    return Owned(Manager().ToEuler([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, euler, d), t);
}

TweenHandle Tweens::DOLocalRotate(Transform* t, Vector3 euler, float d) {
    return Owned(
        Manager().ToEuler([t] { return t->localRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, euler, d),
        t);
}

TweenHandle Tweens::DOFloat(const Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                            float d) {
    return Owned(Manager().To(std::move(get), std::move(set), to, d), target);
}

TweenHandle Tweens::DOColor(const Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                            float d) {
    return Owned(Manager().To(std::move(get), std::move(set), to, d), target);
}

SequenceHandle Tweens::Sequence(const Object* target) {
    SequenceHandle s = Manager().CreateSequence();
    if (target) s.SetTarget(target->LifeToken(), target);
    return s;
}

// Adds up the target's own tweens and, for a GameObject, those of its components: 1 on the object
// and 2 on its transform return 3. A null target fails the cast, so no components are walked.
int Tweens::Kill(const Object* target, bool complete) {
    int killed = Manager().Kill(target, complete);
    // Tweens on an object's transform (or another component of it) are tweens of the object.
    if (auto* go = dynamic_cast<const GameObject*>(target))
        for (const auto& c : go->Components()) killed += Manager().Kill(static_cast<const Object*>(c.get()), complete);
    return killed;
}

} // namespace kw
