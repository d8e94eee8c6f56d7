#pragma once
// What the interstitial and the rewarded ad share: the before- and after-show notifications and the load
// retry, whose wait doubles with each failure in a row.
#include "platform/engine/RoutineScheduler.h"
#include "platform/services/IAdMediationService.h"
#include "platform/services/Notification.h"
#include "sdk/ads/AdTypeBase.h"

namespace Quillfen {

class FullscreenAdType : public AdTypeBase {
  public:
    // One list each for both kinds.
    // The SDK runtime's lists (AdsManagerState), bound where the facade binds its own names for them.
    static kw::Notification<>& OnBeforeShow;
    static kw::Notification<>& OnAfterShow;

    // The longest wait between two load attempts, however many failed.
    static constexpr int MAX_RETRY_SECONDS = 64;

    ~FullscreenAdType() override;

  protected:
    friend struct AdsTestView;

    FullscreenAdType(std::shared_ptr<AdSettings> settings, kw::IAdMediationService& sdk)
        : AdTypeBase(std::move(settings)), _sdk(sdk) {}

    static void CallOnBeforeShow();
    // Raises the after-show notification once per show, however many close reports arrive for it.
    void CallOnAfterShow();
    // Marks a show as started: the next close or display failure ends it.
    void BeginShow() { _showing = true; }

    void OnLoadSucceeded() { _retryAttempt = 0; }
    // Counts the failure and starts the one retry of this ad (replacing a running one); returns its wait.
    int ScheduleRetry();
    void CancelRetry();
    // Attaches the handlers both kinds have: loaded, load failed, display failed, hidden.
    void AttachCommon(kw::FullscreenAdEvents& events);
    void OnAdLoadedEvent(const std::string& adUnitId, const kw::AdInfo& adInfo);
    void OnAdLoadFailedEvent(const std::string& adUnitId, const kw::AdErrorInfo& errorInfo);
    // Both end the show and ask for the next ad.
    virtual void OnAdDisplayFailedEvent(const std::string& adUnitId, const kw::AdErrorInfo& errorInfo,
                                        const kw::AdInfo& adInfo);
    void OnAdHiddenEvent(const std::string& adUnitId, const kw::AdInfo& adInfo);

    // The load request a retry ends with.
    virtual void Load() = 0;
    // "Interstitial" or "Rewarded", for the log.
    virtual const char* KindName() const = 0;

    // The mediation SDK, given at creation; the facade keeps it alive longer than this object.
    kw::IAdMediationService& _sdk;
    int _retryAttempt = 0;
    bool _disposed = false;
    // Every handler this ad has on the SDK's notifications; they end with it, or when cleared.
    std::vector<kw::Subscription> _subscriptions;

  private:
    static kw::Routine TryLoadingAfterDelay(FullscreenAdType* self, float delay);
    kw::RoutineHandle _retry;
    bool _showing = false;
};

} // namespace Quillfen
