/*
 * Creates the ad kinds in a configured order and forwards show, hide and disable calls to them.
 * Initialize and PrepareManager may come in either order; once both the request and the settings
 * are there, a routine builds banner, interstitial and rewarded ads with pauses between, then the
 * audio logo and in-game ads, and raises OnInitialized. Everything lives in one AdsManagerState
 * reached through S(), and the ads share its settings record. Public calls mostly check for
 * initialisation first and then for the ad itself, since an ad may be not yet made, skipped or
 * disabled. Reset returns the state to its starting values.
 */
#include "sdk/ads/AdsManager.h"

#include "sdk/ads/AdsManagerState.h"
#include "sdk/runtime/SdkRuntime.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Camera.h"
#include "sdk/ads/AdLog.h"
#include "sdk/ads/AudioLogoAd.h"
#include "sdk/ads/Banner.h"
#include "sdk/ads/InGameAds.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"

namespace Quillfen {

// The references below are bound once, so they stay right only while this keeps returning the same
// object; Reset accordingly clears fields in place.
AdsManagerState& AdsManager::S() {
    return SdkRuntime::Get<AdsManagerState>();
}

// Bound in this one file, in this order, so none names a field before the state exists.
kw::Notification<>& AdsManager::OnInitialized = S().OnInitialized;
kw::Notification<>& AdsManager::OnRewardedAdLoaded = S().OnRewardedAdLoaded;
kw::Notification<>& FullscreenAdType::OnBeforeShow = SdkRuntime::Get<AdsManagerState>().OnBeforeShow;
kw::Notification<>& FullscreenAdType::OnAfterShow = SdkRuntime::Get<AdsManagerState>().OnAfterShow;
// Both before-names refer to one notification, and so do both after-names, so a handler added for
// interstitials is a handler for rewarded ads as well.
kw::Notification<>& AdsManager::OnBeforeInterstitial = S().OnBeforeShow;
kw::Notification<>& AdsManager::OnBeforeRewarded = S().OnBeforeShow;
kw::Notification<>& AdsManager::OnAfterInterstitial = S().OnAfterShow;
kw::Notification<>& AdsManager::OnAfterRewarded = S().OnAfterShow;
std::string& AdsManager::US_PRIVACY_STRING = S().US_PRIVACY_STRING;
bool& AdsManager::HAS_USER_CONSENT = S().HAS_USER_CONSENT;

namespace {

// The octal digits sit at bits 6, 3 and 0; one extra bit of shift halves each digit, turning the
// AdType values 1, 2 and 4 into the step indexes 0, 1 and 2.
constexpr int STEP_SHIFTS[] = {7, 4, 1};

// Each step takes one octal digit shifted right by one bit; only a 6 or a 7 gives index 3, past the three
// creation steps. Any other digit reads as the step it selects, repeats included.
bool IndexesTheSteps(unsigned order) {
    // Order 448 is octal 700: 448 >> 7 = 3, so it is refused. Order 0 passes and selects the
    // banner step three times; once a banner exists, the repeats only log a warning.
    for (int shift : STEP_SHIFTS)
        if (((order >> shift) & 3u) == 3u) return false;
    return true;
}

} // namespace

// Filled on first use; mediation is never null after FromRegistry, so it doubles as the "already
// taken" mark. The ads are given references to these services, so the state must hold them for as
// long as the ads exist.
const AdServices& AdsManager::Services() {
    if (!S()._services.mediation) S()._services = AdServices::FromRegistry();
    return S()._services;
}

// True means NOT initialised, so callers leave on true. The flag is set as soon as Initialize
// begins, before any ad exists, which is why callers still test the ad pointer afterwards.
bool AdsManager::CheckInitialization() {
    if (S()._isInitialized) return false;
    AdLog::Message("[TAVLIN] Ads Manager is NOT initialized!");
    return true;
}

void AdsManager::Initialize(AdType activeAdTypes) {
    if (S()._isInitialized) {
        AdLog::Warning("[TAVLIN] AdsManager is already initialized!");
        return;
    }
    AdLog::Message("[TAVLIN] Initializing AdsManager..");
    S()._isInitialized = true;
    S()._activeAdTypes = activeAdTypes;
    // The record is shared, so this changes it for its other holders too. Settings that arrive
    // later through PrepareManager keep their own values.
    if (S()._settings) {
        S()._settings->showBannerOnLoad = false;
        S()._settings->hasAudioLogo = false;
    }
    StartInitializeAdTypes();
}

// Before Initialize this only stores the record. After it, the routine starts if an earlier one
// gave up for lack of settings, or if initializeOnLoad is off.
void AdsManager::PrepareManager(std::shared_ptr<AdSettings> settings) {
    AdLog::Message("[TAVLIN] Preparing Ads Manager");
    S()._settings = std::move(settings);
    // A facade initialised before its settings arrived resumes here, whatever initializeOnLoad says, so an
    // early Initialize does not lose the start-up.
    if (S()._isInitialized && S()._settings && (!S()._settings->initializeOnLoad || S()._waitingForSettings))
        StartInitializeAdTypes();
}

void AdsManager::StartInitializeAdTypes() {
    // The handle is kept so that Reset can stop the routine while it is waiting between two ads.
    S()._initRoutine = kw::SceneManager::Routines().Start(nullptr, InitializeAdTypes());
}

kw::Routine AdsManager::InitializeAdTypes() {
    if (!S()._settings) {
        AdLog::Message(
            "[TAVLIN] Ads Manager is not prepared. It will continue initialization after settings are "
            "loaded.");
        // This routine ends here; PrepareManager sees the flag and starts a new one from the top.
        S()._waitingForSettings = true;
        co_return;
    }
    S()._waitingForSettings = false;
    S()._initializing = true;
    // Delay and order are copied once, so a change made during the pauses does not affect this
    // run, while the ad unit ids are read when each kind is created.
    const float pause = S()._settings->delay;
    unsigned order = unsigned(S()._settings->adInitializationOrder);
    if (!IndexesTheSteps(order)) {
        AdLog::Warning("[TAVLIN] Ad initialization order " + std::to_string(order) +
                       " has a digit of 6 or 7, which names no ad kind; using Banner_Inter_Reward (84)");
        order = unsigned(AdInitializationOrder::Banner_Inter_Reward);
    }
    struct Step {
        bool (*create)();
        const char* name;
    };
    static constexpr Step STEPS[] = {
        {&AdsManager::CreateBanner, "CreateBanner"},
        {&AdsManager::CreateInterstitial, "CreateInterstitial"},
        {&AdsManager::CreateRewarded, "CreateRewarded"},
    };
    static constexpr const char* LABELS[] = {
        "[TAVLIN] First ad type: ", "[TAVLIN] Second Ad Type: ", "[TAVLIN] Third Ad Type: "};
    for (int i = 0; i < 3; ++i) {
        // For order 161: 161 >> 7 = 1, 161 >> 4 = 10 and 10 & 3 = 2, 161 >> 1 = 80 and 80 & 3 = 0,
        // which creates interstitial, rewarded, then banner.
        const Step& step = STEPS[(order >> STEP_SHIFTS[i]) & 3u];
        // A kind that is skipped costs no pause. Each created one does, the last included: with a
        // delay of 2 and three kinds, about 6 seconds pass before the audio logo.
        if (!step.create()) continue;
        AdLog::Message(std::string(LABELS[i]) + step.name);
        if (pause > 0) co_await kw::WaitRealtime{pause};
    }
    CreateAudioLogo();
    if (S()._settings->autoInitializeInGameAds) CreateInGameAds(kw::Camera::main());
    S()._isInitialized = true;
    S()._initializing = false;
    // Handlers are told once and then dropped; one added after this point is not called by this
    // run.
    if (OnInitialized.HasHandlers()) OnInitialized.Raise();
    OnInitialized.Clear();
}

// True only when an ad was really made, which is what the routine's log line and pause depend on.
// The mask bit and a non-empty ad unit id are both required, and the settings must be present; the
// two methods below follow the same rules.
bool AdsManager::CreateBanner() {
    if (S()._banner) {
        AdLog::Warning("[TAVLIN] Banner is already initialized!");
        return false;
    }
    if (HasFlag(S()._activeAdTypes, AdType::Banner) && S()._settings->HasBannerAdUnitID()) {
        S()._banner = std::make_unique<Banner>(S()._settings, *Services().mediation);
        return true;
    }
    AdLog::Message("[TAVLIN] Skipping banner initialization");
    return false;
}

bool AdsManager::CreateInterstitial() {
    if (S()._interstitial) {
        AdLog::Warning("[TAVLIN] Interstitial is already initialized!!");
        return false;
    }
    if (HasFlag(S()._activeAdTypes, AdType::Interstitial) && S()._settings->HasInterstitialAdUnitID()) {
        S()._interstitial = std::make_unique<Interstitial>(S()._settings, *Services().mediation);
        return true;
    }
    AdLog::Message("[TAVLIN] Skipping intersitial initialization");
    return false;
}

bool AdsManager::CreateRewarded() {
    if (S()._rewarded) {
        AdLog::Warning("[TAVLIN] Rewarded is already initialized!");
        return false;
    }
    if (HasFlag(S()._activeAdTypes, AdType::Rewarded) && S()._settings->HadRewardedAdUnitID()) {
        S()._rewarded = std::make_unique<Rewarded>(S()._settings, *Services().mediation);
        // InternalLoadedCallback passes the SDK's event on as OnRewardedAdLoaded. The handle is
        // stored so that DisableRewarded and Reset can clear it along with the ad.
        S()._internalLoaded =
            Services().mediation->Rewarded.OnAdLoadedEvent.Add(&AdsManager::InternalLoadedCallback);
        return true;
    }
    AdLog::Message("[TAVLIN] Skipping rewarded initialization");
    return false;
}

// The active mask has no bit for the audio logo; only the API key decides.
void AdsManager::CreateAudioLogo() {
    if (S()._audioLogo) {
        AdLog::Warning("[TAVLIN] AudioLogo is already initialized!");
        return;
    }
    if (!S()._settings->audioLogoAPIKey_Android.empty()) {
        S()._audioLogo = std::make_unique<AudioLogoAd>(S()._settings, *Services().audio);
        return;
    }
    AdLog::Message("[TAVLIN] AudioLogo Api Key is empty! Skipping AudioLogo initialization");
}

// The key is tested first, so an empty one leaves a running session untouched.
void AdsManager::CreateInGameAds(kw::Camera* mainCamera) {
    if (S()._settings->inGameAdsApiKey_Android.empty()) {
        AdLog::Message("[TAVLIN] InGameAds Api Key is empty! Skipping InGameAds initialization");
        return;
    }
    // The SDK runs one session: end the old one before the new one starts, so its placements do not leak.
    if (S()._inGameAds) S()._inGameAds->Dispose();
    // Assigning alone would construct the new object before destroying the old one; the reset
    // makes sure the old one is gone first.
    S()._inGameAds.reset();
    S()._inGameAds = std::make_unique<InGameAds>(S()._settings, mainCamera, *Services().inGame);
}

void AdsManager::InternalLoadedCallback(const std::string&, const kw::AdInfo&) {
    if (OnRewardedAdLoaded.HasHandlers()) OnRewardedAdLoaded.Raise();
}

void AdsManager::ShowBanner() {
    if (CheckInitialization()) return;
    if (S()._banner) {
        S()._banner->Show();
        return;
    }
    // With no banner the request is noted on the shared record instead. HideBanner notes the
    // opposite, so the later call wins.
    if (S()._settings) S()._settings->showBannerOnLoad = true;
    AdLog::Message("[TAVLIN] ShowBanner is called but banner ad is not created or has been destroyed");
}

void AdsManager::HideBanner() {
    if (CheckInitialization()) return;
    if (S()._banner) {
        S()._banner->Hide();
        return;
    }
    if (S()._settings) S()._settings->showBannerOnLoad = false;
    AdLog::Message("[TAVLIN] HideBanner is called but banner ad is not created or has been destroyed");
}

bool AdsManager::ShowInterstitial() {
    if (CheckInitialization()) return false;
    if (S()._interstitial) return S()._interstitial->Show();
    AdLog::Message(
        "[TAVLIN] ShowInterstitial is called but interstitial ad is not created or has been destroyed");
    return false;
}

bool AdsManager::IsRewardedReady() {
    if (CheckInitialization()) return false;
    if (S()._rewarded) return S()._rewarded->IsReady();
    AdLog::Message("[TAVLIN] IsRewardedReady is called but rewarded ad is not created or has been destroyed");
    return false;
}

bool AdsManager::ShowRewarded(std::function<void()> rewardCallback) {
    if (CheckInitialization()) return false;
    if (!S()._rewarded) {
        AdLog::Message(
            "[TAVLIN] ShowRewarded is called but rewarded ad is not created or has been destroyed!");
        return false;
    }
    // An empty function throws when it is called, so it is turned away before any ad is shown.
    if (!rewardCallback) {
        AdLog::Message("[TAVLIN] Rewarding callback is not set properly!");
        return false;
    }
    // Set before Show, so a reward reported during that call already finds its callback.
    S()._rewarded->_onRewarded = std::move(rewardCallback);
    const bool shown = S()._rewarded->Show();
    // A refused show pays nothing: a callback left behind would be paid by a later, unrelated reward.
    if (!shown) S()._rewarded->_onRewarded = nullptr;
    return shown;
}

// A logo that exists but is not ready is passed over without a log line.
void AdsManager::ShowAudioLogo() {
    if (CheckInitialization()) return;
    if (!S()._audioLogo) {
        AdLog::Message("[TAVLIN] ShowAudioLogo is called but AudioLogo is not created or has been destroyed");
        return;
    }
    if (S()._audioLogo->IsReady()) S()._audioLogo->Show();
}

void AdsManager::HideAudioLogo() {
    if (CheckInitialization()) return;
    if (!S()._audioLogo) {
        AdLog::Message("[TAVLIN] HideAudioLogo is called but AudioLogo is not created or has been destroyed");
        return;
    }
    if (S()._audioLogo->IsReady()) S()._audioLogo->Hide();
}

bool AdsManager::IsAudioLogoReady() {
    if (CheckInitialization()) return false;
    if (S()._audioLogo) return S()._audioLogo->IsReady();
    AdLog::Message("[TAVLIN] LinkLogoToAnchor is called but AudioLogo is not created or has been destroyed");
    return false;
}

bool AdsManager::LinkLogoToUiRect(kw::AudioLogoPosition position, kw::RectTransform* rect,
                                  kw::Canvas* canvas) {
    // A true answer also proves that _audioLogo is not null, so the next line can use it directly.
    if (!IsAudioLogoReady()) return false;
    S()._audioLogo->LinkLogoToUiRect(position, rect, canvas);
    return true;
}

bool AdsManager::InitializeInGameAds(kw::Camera* mainCamera) {
    if (CheckInitialization()) return false;
    if (S()._inGameAds)
        AdLog::Warning("[TAVLIN] InGameAds was already initialized. It will terminate current session and "
                       "create new session!");
    CreateInGameAds(mainCamera);
    return true;
}

// Goes straight to the service, so it needs neither Initialize nor an existing session. A camera
// already being destroyed is refused like a null one, since the service would be left holding it.
void AdsManager::ChangeInGameAdsCamera(kw::Camera* mainCamera) {
    if (!mainCamera || mainCamera->IsDestroying()) {
        AdLog::Error("[TAVLIN] Cannot set null as a InGameAds main camera!");
        return;
    }
    AdLog::Message("[TAVLIN] " + mainCamera->gameObject()->Name() + " is set to InGameAds main camera");
    Services().inGame->SetCamera(mainCamera);
}

// Kinds can be combined: Banner | Interstitial is 3 and disables both. The audio logo and in-game
// ads have no flag and are not reached from here.
void AdsManager::DisableAdType(AdType adType) {
    if (CheckInitialization()) return;
    if (HasFlag(adType, AdType::Banner)) DisableBanner();
    if (HasFlag(adType, AdType::Rewarded)) DisableRewarded();
    if (HasFlag(adType, AdType::Interstitial)) DisableInterstitial();
}

void AdsManager::DisableBanner() {
    if (CheckInitialization()) return;
    if (!S()._banner) return;
    // Dispose needs the live object, so it comes before the pointer is dropped.
    S()._banner->Dispose();
    S()._banner.reset();
    // ~Banner is 6 within the three-bit mask, so 7 becomes 6 and a later CreateBanner skips this
    // kind.
    S()._activeAdTypes = S()._activeAdTypes & ~AdType::Banner;
}

void AdsManager::DisableInterstitial() {
    if (CheckInitialization()) return;
    if (!S()._interstitial) return;
    S()._interstitial->Dispose();
    S()._interstitial.reset();
    S()._activeAdTypes = S()._activeAdTypes & ~AdType::Interstitial;
}

void AdsManager::DisableRewarded() {
    if (CheckInitialization()) return;
    if (!S()._rewarded) return;
    S()._rewarded->Dispose();
    S()._rewarded.reset();
    S()._activeAdTypes = S()._activeAdTypes & ~AdType::Rewarded;
    // Cleared with the ad, because CreateRewarded stores a new handle whenever it makes one.
    S()._internalLoaded.Reset();
}

void AdsManager::ResetState() {
    S().Reset();
}

// The order matters: the routine is stopped first so it cannot wake and create ads in a cleared
// state, the ads give back their SDK resources while they still exist, and only then are objects
// and fields dropped.
void AdsManagerState::Reset() {
    if (_initRoutine) kw::SceneManager::Routines().Stop(_initRoutine);
    _initRoutine = {};
    // The Parts dispose nothing at quit, so no dispose lines; the SDKs still get their resources back.
    if (_banner) _banner->Release();
    if (_rewarded) _rewarded->Release();
    if (_interstitial) _interstitial->Release();
    if (_inGameAds) _inGameAds->Release();
    if (_audioLogo) _audioLogo->Release();
    _internalLoaded.Reset();
    _banner.reset();
    _rewarded.reset();
    _interstitial.reset();
    _inGameAds.reset();
    _audioLogo.reset();
    _settings.reset();
    // Comes after the ads, which were given references to these services. Emptying it also makes
    // the next Services call read the registry again.
    _services = {};
    _isInitialized = _initializing = _waitingForSettings = false;
    _activeAdTypes = AdType::All;
    US_PRIVACY_STRING.clear();
    HAS_USER_CONSENT = false;
    // Cleared rather than replaced, because the static references in AdsManager and
    // FullscreenAdType remain bound to these objects.
    OnInitialized.Clear();
    OnRewardedAdLoaded.Clear();
    OnBeforeShow.Clear();
    OnAfterShow.Clear();
}

} // namespace Quillfen
