#include "game/core/GameManager.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdsManager.h"

namespace game {

void GameManager::SubscribeInterstitialNotifications() {
    auto sdk = kw::ServiceRegistry::AdMediation();
    if (!sdk) return; // a build without the ad SDK: nothing to follow
    auto& events = sdk->Interstitial;
    _onInterstitialHidden =
        events.OnAdHiddenEvent.Add([this](const std::string&, const kw::AdInfo&) { OnInterstitialHidden(); });
    _onInterstitialDisplayed = events.OnAdDisplayedEvent.Add(
        [this](const std::string&, const kw::AdInfo&) { OnInterstitialDisplayed(); });
}

void GameManager::OnInterstitialHidden() {
    // The 2nd, 4th, 6th... close: the count before this one is odd.
    if (_audioLogoCnt++ % 2 == 1) Quillfen::AdsManager::ShowAudioLogo();
}

void GameManager::OnInterstitialDisplayed() {
    Quillfen::AdsManager::HideAudioLogo();
}

} // namespace game
