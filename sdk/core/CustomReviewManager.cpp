#include "sdk/core/CustomReviewManager.h"

#include "platform/engine/Log.h"
#include "platform/services/ServiceRegistry.h"

void CustomReviewManager::Awake() {
    _service = kw::ServiceRegistry::Review();
    if (!instance) instance = this;
}

void CustomReviewManager::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

void CustomReviewManager::StoreReview() {
    StartCoroutine(requireRate());
}

kw::Routine CustomReviewManager::requireRate() {
    const std::shared_ptr<kw::IReviewService> service = _service;
    if (!service) {
        kw::Log::Warning("CustomReviewManager", "no review service installed; no rating sheet is shown",
                         Path());
        co_return;
    }
    std::shared_ptr<kw::IReviewClient> client = service->CreateClient();
    if (!client) co_return;
    std::shared_ptr<const kw::ReviewOperation> request = client->RequestReviewFlow();
    if (!request) co_return;
    // Named awaiters: under g++ 12 a temporary awaiter holding this capture inside the co_await expression
    // was released twice when the routine was stopped mid-wait (the address sanitizer shows it).
    kw::WaitUntil requested([request] { return request->IsDone(); });
    co_await requested;
    // A failed request ends the run quietly: the game is not told and nothing is retried.
    if (request->ErrorCode() != 0) co_return;
    std::shared_ptr<const kw::ReviewOperation> launch = client->LaunchReviewFlow(request->Info());
    if (!launch) co_return;
    kw::WaitUntil launched([launch] { return launch->IsDone(); });
    co_await launched;
}
