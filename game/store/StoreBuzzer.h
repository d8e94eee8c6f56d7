#pragma once
// The touch area of one buzzer: a press held on it holds the store's buzzer, and the release goes back to
// the store wherever the finger is by then. A press still held when the area is disabled or its camera is
// switched off is released, since its own release may never arrive.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerHandlers.h"

namespace game {

class StoreManager;

class StoreBuzzer : public kw::Component, public kw::IPointerDownHandler, public kw::IPointerUpHandler {
  public:
    kw::Ref<StoreManager> _store;
    int Buzzer_Num = 0;

    const char* TypeName() const override { return "StoreBuzzer"; }

    void OnPointerDown(const kw::PointerEventData& e) override;
    void OnPointerUp(const kw::PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;

    bool Held() const { return _held; }

  private:
    void Release();
    bool _held = false;
};

} // namespace game
