#include "sdk/ads/AdsManager.h"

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

std::unique_ptr<Interstitial> AdsManager::_interstitial;
std::unique_ptr<Rewarded> AdsManager::_rewarded;
std::unique_ptr<Banner> AdsManager::_banner;
std::unique_ptr<AudioLogoAd> AdsManager::_audioLogo;
std::unique_ptr<InGameAds> AdsManager::_inGameAds;

namespace {

constexpr int STEP_SHIFTS[] = {7, 4, 1};

// Each step takes one octal digit shifted right by one bit; only a 6 or a 7 gives index 3, past the three
// creation steps. Any other digit reads as the step it selects, repeats included.
bool IndexesTheSteps(unsigned order) {
    for (int shift : STEP_SHIFTS)
        if (((order >> shift) & 3u) == 3u) return false;
    return true;
}

} // namespace

const AdServices& AdsManager::Services() {
    if (!_services.mediation) _services = AdServices::FromRegistry();
    return _services;
}

bool AdsManager::CheckInitialization() {
    if (_isInitialized) return false;
    AdLog::Message("[TAVLIN] Ads Manager is NOT initialized!");
    return true;
}

void AdsManager::Initialize(AdType activeAdTypes) {
    if (_isInitialized) {
        AdLog::Warning("[TAVLIN] AdsManager is already initialized!");
        return;
    }
    AdLog::Message("[TAVLIN] Initializing AdsManager..");
    _isInitialized = true;
    _activeAdTypes = activeAdTypes;
    if (_settings) {
        _settings->showBannerOnLoad = false;
        _settings->hasAudioLogo = false;
    }
    StartInitializeAdTypes();
}

void AdsManager::PrepareManager(std::shared_ptr<AdSettings> settings) {
    AdLog::Message("[TAVLIN] Preparing Ads Manager");
    _settings = std::move(settings);
    // A facade initialised before its settings arrived resumes here, whatever initializeOnLoad says, so an
    // early Initialize does not lose the start-up.
    if (_isInitialized && _settings && (!_settings->initializeOnLoad || _waitingForSettings))
        StartInitializeAdTypes();
}

void AdsManager::StartInitializeAdTypes() {
    _initRoutine = kw::SceneManager::Routines().Start(nullptr, InitializeAdTypes());
}

kw::Routine AdsManager::InitializeAdTypes() {
    if (!_settings) {
        AdLog::Message(
            "[TAVLIN] Ads Manager is not prepared. It will continue initialization after settings are "
            "loaded.");
        _waitingForSettings = true;
        co_return;
    }
    _waitingForSettings = false;
    _initializing = true;
    const float pause = _settings->delay;
    unsigned order = unsigned(_settings->adInitializationOrder);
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
        const Step& step = STEPS[(order >> STEP_SHIFTS[i]) & 3u];
        if (!step.create()) continue;
        AdLog::Message(std::string(LABELS[i]) + step.name);
        if (pause > 0) co_await kw::WaitRealtime{pause};
    }
    CreateAudioLogo();
    if (_settings->autoInitializeInGameAds) CreateInGameAds(kw::Camera::main());
    _isInitialized = true;
    _initializing = false;
    if (OnInitialized.HasHandlers()) OnInitialized.Raise();
    OnInitialized.Clear();
}

bool AdsManager::CreateBanner() {
    if (_banner) {
        AdLog::Warning("[TAVLIN] Banner is already initialized!");
        return false;
    }
    if (HasFlag(_activeAdTypes, AdType::Banner) && _settings->HasBannerAdUnitID()) {
        _banner = std::make_unique<Banner>(_settings, *Services().mediation);
        return true;
    }
    AdLog::Message("[TAVLIN] Skipping banner initialization");
    return false;
}

bool AdsManager::CreateInterstitial() {
    if (_interstitial) {
        AdLog::Warning("[TAVLIN] Interstitial is already initialized!!");
        return false;
    }
    if (HasFlag(_activeAdTypes, AdType::Interstitial) && _settings->HasInterstitialAdUnitID()) {
        _interstitial = std::make_unique<Interstitial>(_settings, *Services().mediation);
        return true;
    }
    AdLog::Message("[TAVLIN] Skipping intersitial initialization");
    return false;
}

bool AdsManager::CreateRewarded() {
    if (_rewarded) {
        AdLog::Warning("[TAVLIN] Rewarded is already initialized!");
        return false;
    }
    if (HasFlag(_activeAdTypes, AdType::Rewarded) && _settings->HadRewardedAdUnitID()) {
        _rewarded = std::make_unique<Rewarded>(_settings, *Services().mediation);
        _internalLoaded =
            Services().mediation->Rewarded.OnAdLoadedEvent.Add(&AdsManager::InternalLoadedCallback);
        return true;
    }
    AdLog::Message("[TAVLIN] Skipping rewarded initialization");
    return false;
}

void AdsManager::CreateAudioLogo() {
    if (_audioLogo) {
        AdLog::Warning("[TAVLIN] AudioLogo is already initialized!");
        return;
    }
    if (!_settings->audioLogoAPIKey_Android.empty()) {
        _audioLogo = std::make_unique<AudioLogoAd>(_settings, *Services().audio);
        return;
    }
    AdLog::Message("[TAVLIN] AudioLogo Api Key is empty! Skipping AudioLogo initialization");
}

void AdsManager::CreateInGameAds(kw::Camera* mainCamera) {
    if (_settings->inGameAdsApiKey_Android.empty()) {
        AdLog::Message("[TAVLIN] InGameAds Api Key is empty! Skipping InGameAds initialization");
        return;
    }
    // The SDK runs one session: end the old one before the new one starts, so its placements do not leak.
    if (_inGameAds) _inGameAds->Dispose();
    _inGameAds.reset();
    _inGameAds = std::make_unique<InGameAds>(_settings, mainCamera, *Services().inGame);
}

void AdsManager::InternalLoadedCallback(const std::string&, const kw::AdInfo&) {
    if (OnRewardedAdLoaded.HasHandlers()) OnRewardedAdLoaded.Raise();
}

void AdsManager::ShowBanner() {
    if (CheckInitialization()) return;
    if (_banner) {
        _banner->Show();
        return;
    }
    if (_settings) _settings->showBannerOnLoad = true;
    AdLog::Message("[TAVLIN] ShowBanner is called but banner ad is not created or has been destroyed");
}

void AdsManager::HideBanner() {
    if (CheckInitialization()) return;
    if (_banner) {
        _banner->Hide();
        return;
    }
    if (_settings) _settings->showBannerOnLoad = false;
    AdLog::Message("[TAVLIN] HideBanner is called but banner ad is not created or has been destroyed");
}

bool AdsManager::ShowInterstitial() {
    if (CheckInitialization()) return false;
    if (_interstitial) return _interstitial->Show();
    AdLog::Message(
        "[TAVLIN] ShowInterstitial is called but interstitial ad is not created or has been destroyed");
    return false;
}

bool AdsManager::IsRewardedReady() {
    if (CheckInitialization()) return false;
    if (_rewarded) return _rewarded->IsReady();
    AdLog::Message("[TAVLIN] IsRewardedReady is called but rewarded ad is not created or has been destroyed");
    return false;
}

bool AdsManager::ShowRewarded(std::function<void()> rewardCallback) {
    if (CheckInitialization()) return false;
    if (!_rewarded) {
        AdLog::Message(
            "[TAVLIN] ShowRewarded is called but rewarded ad is not created or has been destroyed!");
        return false;
    }
    if (!rewardCallback) {
        AdLog::Message("[TAVLIN] Rewarding callback is not set properly!");
        return false;
    }
    _rewarded->_onRewarded = std::move(rewardCallback);
    const bool shown = _rewarded->Show();
    // A refused show pays nothing: a callback left behind would be paid by a later, unrelated reward.
    if (!shown) _rewarded->_onRewarded = nullptr;
    return shown;
}

void AdsManager::ShowAudioLogo() {
    if (CheckInitialization()) return;
    if (!_audioLogo) {
        AdLog::Message("[TAVLIN] ShowAudioLogo is called but AudioLogo is not created or has been destroyed");
        return;
    }
    if (_audioLogo->IsReady()) _audioLogo->Show();
}

void AdsManager::HideAudioLogo() {
    if (CheckInitialization()) return;
    if (!_audioLogo) {
        AdLog::Message("[TAVLIN] HideAudioLogo is called but AudioLogo is not created or has been destroyed");
        return;
    }
    if (_audioLogo->IsReady()) _audioLogo->Hide();
}

bool AdsManager::IsAudioLogoReady() {
    if (CheckInitialization()) return false;
    if (_audioLogo) return _audioLogo->IsReady();
    AdLog::Message("[TAVLIN] LinkLogoToAnchor is called but AudioLogo is not created or has been destroyed");
    return false;
}

bool AdsManager::LinkLogoToUiRect(kw::AudioLogoPosition position, kw::RectTransform* rect,
                                  kw::Canvas* canvas) {
    if (!IsAudioLogoReady()) return false;
    _audioLogo->LinkLogoToUiRect(position, rect, canvas);
    return true;
}

bool AdsManager::InitializeInGameAds(kw::Camera* mainCamera) {
    if (CheckInitialization()) return false;
    if (_inGameAds)
        AdLog::Warning("[TAVLIN] InGameAds was already initialized. It will terminate current session and "
                       "create new session!");
    CreateInGameAds(mainCamera);
    return true;
}

void AdsManager::ChangeInGameAdsCamera(kw::Camera* mainCamera) {
    if (!mainCamera || mainCamera->IsDestroying()) {
        AdLog::Error("[TAVLIN] Cannot set null as a InGameAds main camera!");
        return;
    }
    AdLog::Message("[TAVLIN] " + mainCamera->gameObject()->Name() + " is set to InGameAds main camera");
    Services().inGame->SetCamera(mainCamera);
}

void AdsManager::DisableAdType(AdType adType) {
    if (CheckInitialization()) return;
    if (HasFlag(adType, AdType::Banner)) DisableBanner();
    if (HasFlag(adType, AdType::Rewarded)) DisableRewarded();
    if (HasFlag(adType, AdType::Interstitial)) DisableInterstitial();
}

void AdsManager::DisableBanner() {
    if (CheckInitialization()) return;
    if (!_banner) return;
    _banner->Dispose();
    _banner.reset();
    _activeAdTypes = _activeAdTypes & ~AdType::Banner;
}

void AdsManager::DisableInterstitial() {
    if (CheckInitialization()) return;
    if (!_interstitial) return;
    _interstitial->Dispose();
    _interstitial.reset();
    _activeAdTypes = _activeAdTypes & ~AdType::Interstitial;
}

void AdsManager::DisableRewarded() {
    if (CheckInitialization()) return;
    if (!_rewarded) return;
    _rewarded->Dispose();
    _rewarded.reset();
    _activeAdTypes = _activeAdTypes & ~AdType::Rewarded;
    _internalLoaded.Reset();
}

void AdsManager::ResetState() {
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
    _services = {};
    _isInitialized = _initializing = _waitingForSettings = false;
    _activeAdTypes = AdType::All;
    US_PRIVACY_STRING.clear();
    HAS_USER_CONSENT = false;
    OnInitialized.Clear();
    OnRewardedAdLoaded.Clear();
    FullscreenAdType::OnBeforeShow.Clear();
    FullscreenAdType::OnAfterShow.Clear();
}

} // namespace Quillfen
