#include "game/machine/KettleSquash.h"

#include "game/core/StageManager.h"
#include "game/machine/Spawner.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/tween/Tweens.h"

namespace game {

void KettleSquash::Awake() {
    _rest = transform()->localScale();
}

void KettleSquash::OnEnable() {
    if (!_spawner)
        if (kw::Transform* root = transform()->root())
            if (auto* stage = root->GetComponent<StageManager>()) _spawner = stage->_spawner;
    // Pieces released while the stage was away are not a burst of this moment.
    if (Spawner* s = _spawner.Get()) _seenReleased = s->Stats.Released;
}

void KettleSquash::OnDisable() {
    Settle();
}

void KettleSquash::LateUpdate() {
    Spawner* s = _spawner.Get();
    if (!s) {
        if (!_reported)
            kw::Log::Error("KettleSquash",
                           "_spawner: not set and no StageManager spawner; the kettle stays still", Path());
        _reported = true;
        return;
    }
    // Several releases in one frame (an automatic spawn and a tap) read as one burst.
    if (s->Stats.Released == _seenReleased) return;
    _seenReleased = s->Stats.Released;
    Play();
}

void KettleSquash::Play() {
    Settle();
    kw::Transform* t = transform();
    const kw::Vector3 low{_rest.x * Squash.x, _rest.y * Squash.y, _rest.z * Squash.z};
    kw::Tweens::Sequence(t)
        .Append(kw::Tweens::DOScale(t, low, Down_Time).SetEase(kw::Ease::OutQuad))
        .Append(kw::Tweens::DOScale(t, _rest, Up_Time).SetEase(kw::Ease::OutBack));
}

void KettleSquash::Settle() {
    kw::Tweens::Kill(transform());
    transform()->SetLocalScale(_rest);
}

} // namespace game
