#pragma once
// The ad test scene's one component: a handler per button for every ad operation and the stage events,
// the loading canvas around full-screen ads, and a log panel that shows the facade's lines as they come.
#include "platform/engine/Component.h"
#include "platform/engine/LogHandler.h"
#include "platform/engine/Ref.h"
#include "platform/services/Notification.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace Quillfen {

class TavlinAdTestScript : public kw::Component {
  public:
    const char* TypeName() const override { return "TavlinAdTestScript"; }

    // Set in the scene.
    kw::Ref<kw::GameObject> _bigBadCanvas;
    kw::Ref<kw::RectTransform> _audioLogoAdUnitAnchor;
    // The buttons' parent: each child button named after its handler ("Ads_ShowIS", "Events_TryStage:1").
    kw::Ref<kw::GameObject> _buttons;
    kw::Ref<kw::UI::Text> _logText;
    // Lines kept on the panel.
    int _logLines = 14;

    static constexpr const char* REWARD_LINE = "-- Your Reward --";

    void Ads_InitializeAdsManager();
    void Ads_ShowIS();
    void Ads_ShowRV();
    void Ads_ShowBN();
    void Ads_HideBN();
    void Ads_SetAudioLogoPos();
    void Ads_ShowAudioLogo();
    void Ads_HideAudioLogo();
    void Ads_DisableIS();
    void Ads_DisableRV();
    void Ads_DisableBN();
    void Events_TryStage(int stageNum);
    void Events_ClearStage(int stageNum);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The panel's lines, oldest first.
    std::deque<std::string> PanelLines() const;

  private:
    class LogTap;

    void ShowBadCanvas();
    void HideBadCanvas();
    void OnRewarededReady();
    void BindButtons();
    void Attach();

    // Its handlers on the facade's notifications (both before-show names are one list, as are both
    // after-show).
    kw::Subscription _onRewardedAdLoaded, _onBeforeShow, _onAfterShow;
    std::shared_ptr<LogTap> _tap;
    unsigned _shownVersion = ~0u;
};

// Makes the component known to scene documents.
void RegisterAdTestTypes();

} // namespace Quillfen
