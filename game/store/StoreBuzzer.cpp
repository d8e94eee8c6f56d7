/*
 * Passes presses on a touch area to the store and makes sure that each accepted press is given
 * back once, whether by the finger, a disable or the camera going off.
 */
#include "game/store/StoreBuzzer.h"

#include "game/store/StoreManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace game {

void StoreBuzzer::OnPointerDown(const kw::PointerEventData&) {
    // Without a store nothing is marked held, so no release follows.
    if (!_store) return;
    _store->PointerDown(Buzzer_Num);
    _held = true;
}

void StoreBuzzer::OnPointerUp(const kw::PointerEventData&) {
    Release();
}

void StoreBuzzer::Release() {
    if (!_held) return;
    // Cleared before the call, so later release paths find nothing to do.
    _held = false;
    if (_store) _store->PointerUp(Buzzer_Num);
}

void StoreBuzzer::Update() {
    if (!_held) return;
    // The view switched away: the camera the buzzer is pressed through is off.
    kw::Camera* cam = nullptr;
    // The walk goes on to the root, so the outermost canvas decides the camera.
    for (kw::Transform* t = transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<kw::Canvas>()) cam = canvas->worldCamera.Get();
    if (cam && !cam->isActiveAndEnabled()) Release();
}

void StoreBuzzer::OnDisable() {
    Release();
}

} // namespace game
