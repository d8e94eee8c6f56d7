#pragma once
// Asks the store's in-app review service to show its rating sheet over the game: request a review flow,
// and when the request succeeds, launch it. The game calls it once, at an early milestone of play.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/services/IReviewService.h"

#include <memory>

class CustomReviewManager : public kw::Component {
  public:
    // The first component created; a later one does not replace it. Cleared when its object is destroyed,
    // so it never names a component that is gone.
    inline static kw::Ref<CustomReviewManager> instance;

    const char* TypeName() const override { return "CustomReviewManager"; }

    void Awake() override;
    void OnDestroy() override;

    // Starts one independent request-then-launch run.
    void StoreReview();

  private:
    kw::Routine requireRate();

    // The store's review service, from the service registry when this component is made. None: a request
    // does nothing.
    std::shared_ptr<kw::IReviewService> _service;
};
