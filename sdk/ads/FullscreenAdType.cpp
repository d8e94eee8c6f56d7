/*
 * Keeps a full-screen ad loaded. A failed load starts a delayed retry, while a close or a display
 * failure ends the show and loads the next ad at once. The derived class supplies Load and calls
 * BeginShow before showing; without that call no after-show notification is raised.
 */
#include "sdk/ads/FullscreenAdType.h"

#include "platform/engine/SceneManager.h"
#include "sdk/ads/AdLog.h"

#include <algorithm>

namespace Quillfen {

FullscreenAdType::~FullscreenAdType() {
    CancelRetry();
}

void FullscreenAdType::CallOnBeforeShow() {
    if (OnBeforeShow.HasHandlers()) OnBeforeShow.Raise();
}

void FullscreenAdType::CallOnAfterShow() {
    // The SDK may report a display failure and then a close for the same show.
    if (!_showing) return;
    // Cleared before raising, so a further close report arriving from inside a handler is ignored.
    _showing = false;
    if (OnAfterShow.HasHandlers()) OnAfterShow.Raise();
}

int FullscreenAdType::ScheduleRetry() {
    // The shift stops growing once the cap is reached, so the count can rise for ever without overflow.
    const int n = _retryAttempt;
    if (_retryAttempt < 1000) ++_retryAttempt;
    // The wait is 2 << n seconds: failures in a row give 2, 4, 8, 16 and 32, then 64 from the
    // sixth on. A successful load sets the count back to 0, so the next failure waits 2 again.
    const int wait = n >= 5 ? MAX_RETRY_SECONDS : std::min(MAX_RETRY_SECONDS, 2 << n);
    // At most one retry is pending: a new failure replaces the running wait. After disposal none
    // is started, though the wait is still returned.
    CancelRetry();
    if (!_disposed)
        _retry = kw::SceneManager::Routines().Start(nullptr, TryLoadingAfterDelay(this, float(wait)));
    return wait;
}

void FullscreenAdType::CancelRetry() {
    if (_retry) kw::SceneManager::Routines().Stop(_retry);
    _retry = {};
}

void FullscreenAdType::AttachCommon(kw::FullscreenAdEvents& events) {
    _subscriptions.push_back(events.OnAdLoadedEvent.Add(
        [this](const std::string& id, const kw::AdInfo& info) { OnAdLoadedEvent(id, info); }));
    _subscriptions.push_back(events.OnAdLoadFailedEvent.Add(
        [this](const std::string& id, const kw::AdErrorInfo& error) { OnAdLoadFailedEvent(id, error); }));
    _subscriptions.push_back(events.OnAdDisplayFailedEvent.Add(
        [this](const std::string& id, const kw::AdErrorInfo& error, const kw::AdInfo& info) {
            OnAdDisplayFailedEvent(id, error, info);
        }));
    _subscriptions.push_back(events.OnAdHiddenEvent.Add(
        [this](const std::string& id, const kw::AdInfo& info) { OnAdHiddenEvent(id, info); }));
}

void FullscreenAdType::OnAdLoadedEvent(const std::string&, const kw::AdInfo&) {
    OnLoadSucceeded();
}

void FullscreenAdType::OnAdLoadFailedEvent(const std::string&, const kw::AdErrorInfo& errorInfo) {
    // Scheduled before logging because the message needs the wait it returns.
    const int wait = ScheduleRetry();
    AdLog::Message(std::string("[TAVLIN] ") + KindName() + " ad failed to load (" + errorInfo.Message +
                   "); retrying in " + std::to_string(wait) + " s");
}

void FullscreenAdType::OnAdDisplayFailedEvent(const std::string&, const kw::AdErrorInfo&, const kw::AdInfo&) {
    // After-show handlers run before the next load is requested.
    CallOnAfterShow();
    Load();
}

void FullscreenAdType::OnAdHiddenEvent(const std::string&, const kw::AdInfo&) {
    CallOnAfterShow();
    Load();
}

// The handle is cleared before Load, so a failure reported during that call schedules a new retry
// without stopping this routine while it is still running.
kw::Routine FullscreenAdType::TryLoadingAfterDelay(FullscreenAdType* self, float delay) {
    co_await kw::WaitRealtime{delay};
    // Stopped with its ad on Dispose and on destruction, so self is alive here.
    self->_retry = {};
    if (!self->_disposed) self->Load();
}

} // namespace Quillfen
