/*
 * Collects the mediation, audio and in-game ad services from the registry and puts a null service
 * into each empty slot, so callers can use all three without testing for null. A null service
 * answers its queries with "not ready" and sends requests for work to a Missing object, which logs
 * one error and then keeps quiet. FromRegistry reads the slots at the moment of the call; a
 * service registered later is not seen by an AdServices already built.
 */
#include "sdk/ads/AdServices.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdLog.h"

namespace Quillfen {

namespace {

// The first call says which SDK is missing and what that costs; the others are silent.
class Missing {
  public:
    // Only the pointer is kept, so the text must outlive the object; the classes below pass string
    // literals.
    explicit Missing(const char* what) : _what(what) {}
    void Say() const {
        if (_said) return;
        _said = true;
        AdLog::Error(std::string("[TAVLIN] ") + _what);
    }

  private:
    const char* _what;
    // Mutable so that const methods can report as well. The flag belongs to one object: a null
    // service made by another FromRegistry call reports again.
    mutable bool _said = false;
};

// All requests share one _missing, so SetSdkKey followed by InitializeSdk logs a single line. It
// raises no events either: a requested load is never answered, neither as loaded nor as failed.
class NullAdMediation : public kw::IAdMediationService {
  public:
    std::string Name() const override { return "no ad mediation SDK"; }
    void SetSdkKey(const std::string&) override { _missing.Say(); }
    void InitializeSdk() override { _missing.Say(); }
    bool IsInitialized() const override { return false; }
    void SetHasUserConsent(bool) override { _missing.Say(); }
    void SetDoNotSell(bool) override { _missing.Say(); }
    void LoadInterstitial(const std::string&) override { _missing.Say(); }
    bool IsInterstitialReady(const std::string&) const override { return false; }
    void ShowInterstitial(const std::string&, const std::string&, const std::string&) override {
        _missing.Say();
    }
    void LoadRewardedAd(const std::string&) override { _missing.Say(); }
    bool IsRewardedAdReady(const std::string&) const override { return false; }
    void ShowRewardedAd(const std::string&, const std::string&, const std::string&) override {
        _missing.Say();
    }
    void CreateBanner(const std::string&, kw::BannerPosition) override { _missing.Say(); }
    void ShowBanner(const std::string&) override { _missing.Say(); }
    void HideBanner(const std::string&) override { _missing.Say(); }
    void DestroyBanner(const std::string&) override { _missing.Say(); }

  private:
    Missing _missing{"No ad mediation service is set; no interstitial, rewarded or banner ad is shown"};
};

class NullAudioAds : public kw::IAudioAdService {
  public:
    // The result is null here, so whoever asks for an ad unit has to test it.
    std::unique_ptr<kw::IAudioAdUnit> CreateAdUnit(int) override {
        _missing.Say();
        return nullptr;
    }
    void Initialize(const std::string&, const std::string&) override { _missing.Say(); }
    bool IsInitialized() const override { return false; }
    // Consent and pause calls are dropped without a log line; only CreateAdUnit and Initialize
    // trigger the error.
    void SetGdprConsent(bool) override {}
    void SetDoNotSell(bool, const std::string&) override {}
    void SetIsChildDirected(bool) override {}
    void OnApplicationPause(bool) override {}
    kw::GameObject* DispatcherObject() override { return nullptr; }

  private:
    Missing _missing{"No audio ad service is set; the audio logo is never shown"};
};

class NullInGameAds : public kw::IInGameAdService {
  public:
    void Initialize(const std::string&, kw::InGamePlatformMode, bool, const kw::InGameUserData&,
                    const std::vector<std::string>&) override {
        _missing.Say();
    }
    void SetCamera(kw::Camera*) override { _missing.Say(); }
    void Terminate() override {}

  private:
    Missing _missing{"No in-game ad service is set; no in-game ads are shown"};
};

// Null must derive from Service and is constructed only when the slot is empty; otherwise the
// registered object itself is shared.
template <class Service, class Null> std::shared_ptr<Service> OrNull(std::shared_ptr<Service> service) {
    return service ? service : std::make_shared<Null>();
}

} // namespace

AdServices AdServices::FromRegistry() {
    // Kept in a local because OrNull hides the difference: once the audio field is filled it is
    // never null, and audioMissing can only be worked out from the pointer the registry gave.
    auto audio = kw::ServiceRegistry::AudioAds();
    return {OrNull<kw::IAdMediationService, NullAdMediation>(kw::ServiceRegistry::AdMediation()),
            OrNull<kw::IAudioAdService, NullAudioAds>(audio),
            OrNull<kw::IInGameAdService, NullInGameAds>(kw::ServiceRegistry::InGameAds()), !audio};
}

} // namespace Quillfen
