/*
 * Drives a manual test scene in which button names are looked up in a handler table and the
 * handlers forward to the ad facade or the event tracker. Awake binds the buttons and subscribes
 * to the facade's notifications, which switch the loading canvas. OnEnable puts a tap in front of
 * the current log handler; the tap stores tidied lines under a mutex, and Update copies them to
 * the text field when their version changes. OnDisable takes the tap out again, and OnDestroy ends
 * the subscriptions.
 */
#include "sdk/adtest/TavlinAdTestScript.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/AudioLogoAnchor.h"
#include "sdk/core/EventTracker.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace Quillfen {

namespace {
constexpr const char* TAG = "TavlinAdTestScript";
// Shared by both stage events, so a try and a clear with the same number name the same stage.
constexpr const char* STAGE_NAME = "Stage";
} // namespace

// The global logger's handler while the scene is open, behind the SDK's gate: every line that passes goes
// on as before and is kept for the panel. Lines come from the analytics worker too.
class TavlinAdTestScript::LogTap : public kw::LogHandler {
  public:
    LogTap(std::shared_ptr<kw::LogHandler> next, int keep) : _next(std::move(next)), _keep(keep) {}
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view context) override {
        // Forwarded unedited and before the lock is taken, so the next handler does not run with
        // _mutex held.
        if (_next) _next->Write(level, tag, message, context);
        std::string line(message);
        // Cuts the prefix only at position 0, nine characters with its space: "[TAVLIN] Show
        // Rewarded" becomes "Show Rewarded".
        if (line.rfind("[TAVLIN] ", 0) == 0) line.erase(0, 9);
        // One message is one panel entry, so its inner line breaks become spaces.
        for (char& c : line)
            if (c == '\n') c = ' ';
        // Added after the prefix is cut, so the level name stands first on the panel.
        if (level >= kw::LogLevel::Warning) line = std::string(kw::LogLevelName(level)) + ": " + line;
        std::lock_guard lock(_mutex);
        _lines.push_back(std::move(line));
        // With _keep at 14, the fifteenth line pushes out the first.
        while (int(_lines.size()) > _keep)
            _lines.pop_front();
        // Counts writes, not lines: once the buffer is full its size stays the same and would not
        // show a change.
        ++_version;
    }
    // Returns a copy, so the caller can walk the lines without the lock while other threads go on
    // writing.
    std::deque<std::string> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    unsigned Version() const {
        std::lock_guard lock(_mutex);
        return _version;
    }
    const std::shared_ptr<kw::LogHandler>& Next() const { return _next; }

  private:
    std::shared_ptr<kw::LogHandler> _next;
    int _keep;
    // Guards _lines and _version; mutable so that the const readers can lock it.
    mutable std::mutex _mutex;
    std::deque<std::string> _lines;
    unsigned _version = 0;
};

void TavlinAdTestScript::Awake() {
    BindButtons();
    Attach();
    AdsManager::ChangeInGameAdsCamera(kw::Camera::main());
}

void TavlinAdTestScript::OnEnable() {
    // A second enable without a disable would chain a new tap onto the old one, and the next
    // disable would put back the old tap instead of the original handler.
    if (_tap) return;
    // A _logLines of 0 or less still keeps one line.
    _tap = std::make_shared<LogTap>(kw::Log::Handler(), std::max(1, _logLines));
    kw::Log::SetHandler(_tap);
}

void TavlinAdTestScript::OnDisable() {
    // Only if nobody replaced the logger since: then the tap steps out of the way.
    if (_tap && kw::Log::Handler() == _tap) kw::Log::SetHandler(_tap->Next());
    _tap.reset();
}

void TavlinAdTestScript::OnDestroy() {
    _onRewardedAdLoaded.Reset();
    _onBeforeShow.Reset();
    _onAfterShow.Reset();
}

void TavlinAdTestScript::Update() {
    if (!_tap || !_logText) return;
    // Read before the lines, under a separate lock. A line written in between is already in the
    // copied text and only causes one more rebuild; the other order could mark a line as shown
    // without showing it.
    const unsigned version = _tap->Version();
    // _shownVersion starts at ~0u, so the first pass differs from a new tap's version 0 and
    // replaces whatever text the scene had.
    if (version == _shownVersion) return;
    _shownVersion = version;
    std::string text;
    for (const auto& line : _tap->Lines())
        text += (text.empty() ? "" : "\n") + line;
    _logText->text = std::move(text);
}

std::deque<std::string> TavlinAdTestScript::PanelLines() const {
    return _tap ? _tap->Lines() : std::deque<std::string>{};
}

void TavlinAdTestScript::Attach() {
    // Remove, then add: assigning ends the earlier subscription, so a second start of this component keeps
    // one of each. The rewarded names are the interstitial's lists, so their remove-then-add leaves one
    // handler there too. They end with this component: a new scene does not stack its own on them.
    _onRewardedAdLoaded = AdsManager::OnRewardedAdLoaded.Add([this] { OnRewarededReady(); });
    _onBeforeShow = AdsManager::OnBeforeInterstitial.Add([this] { ShowBadCanvas(); });
    _onAfterShow = AdsManager::OnAfterInterstitial.Add([this] { HideBadCanvas(); });
    _onBeforeShow = AdsManager::OnBeforeRewarded.Add([this] { ShowBadCanvas(); });
    _onAfterShow = AdsManager::OnAfterRewarded.Add([this] { HideBadCanvas(); });
}

void TavlinAdTestScript::BindButtons() {
    if (!_buttons) {
        kw::Log::Error(TAG, Path() + ": _buttons is not set; no button does anything");
        return;
    }
    using Handler = std::function<void(TavlinAdTestScript&, int)>;
    // Built on the first bind and shared by all instances, so a handler takes the component as a
    // parameter instead of capturing it. Handlers that need no number ignore the int.
    static const std::map<std::string, Handler> HANDLERS = {
        {"Ads_InitializeAdsManager", [](TavlinAdTestScript& s, int) { s.Ads_InitializeAdsManager(); }},
        {"Ads_ShowIS", [](TavlinAdTestScript& s, int) { s.Ads_ShowIS(); }},
        {"Ads_ShowRV", [](TavlinAdTestScript& s, int) { s.Ads_ShowRV(); }},
        {"Ads_ShowBN", [](TavlinAdTestScript& s, int) { s.Ads_ShowBN(); }},
        {"Ads_HideBN", [](TavlinAdTestScript& s, int) { s.Ads_HideBN(); }},
        {"Ads_SetAudioLogoPos", [](TavlinAdTestScript& s, int) { s.Ads_SetAudioLogoPos(); }},
        {"Ads_ShowAudioLogo", [](TavlinAdTestScript& s, int) { s.Ads_ShowAudioLogo(); }},
        {"Ads_HideAudioLogo", [](TavlinAdTestScript& s, int) { s.Ads_HideAudioLogo(); }},
        {"Ads_DisableIS", [](TavlinAdTestScript& s, int) { s.Ads_DisableIS(); }},
        {"Ads_DisableRV", [](TavlinAdTestScript& s, int) { s.Ads_DisableRV(); }},
        {"Ads_DisableBN", [](TavlinAdTestScript& s, int) { s.Ads_DisableBN(); }},
        {"Events_TryStage", [](TavlinAdTestScript& s, int n) { s.Events_TryStage(n); }},
        {"Events_ClearStage", [](TavlinAdTestScript& s, int n) { s.Events_ClearStage(n); }},
    };
    kw::Transform* parent = _buttons->transform();
    for (int i = 0; i < parent->childCount(); ++i) {
        kw::GameObject* child = parent->GetChild(i)->gameObject();
        auto* button = child->GetComponent<kw::UI::Button>();
        if (!button) continue;
        // "Events_TryStage:3" passes 3, as a button's bound argument does.
        const std::string& name = child->Name();
        const auto colon = name.find(':');
        // Without a colon, find returns npos and substr yields the whole name.
        auto it = HANDLERS.find(name.substr(0, colon));
        if (it == HANDLERS.end()) continue; // another component's button
        // "Events_ClearStage:12" gives 12; a name without a colon, or with no digits after it,
        // gives 0.
        const int argument = colon == std::string::npos ? 0 : std::atoi(name.c_str() + colon + 1);
        // Held as a Ref and tested on each click, because the button's listener may outlast this
        // component.
        kw::Ref<TavlinAdTestScript> self = this;
        button->onClick.AddListener([self, handler = it->second, argument] {
            if (self) handler(*self, argument);
        });
    }
}

void TavlinAdTestScript::ShowBadCanvas() {
    kw::Log::Message(TAG, "SHOW LOADING CANVAS");
    if (_bigBadCanvas) _bigBadCanvas->SetActive(true);
}

void TavlinAdTestScript::HideBadCanvas() {
    kw::Log::Message(TAG, "HIDE LOADING CANVAS");
    if (_bigBadCanvas) _bigBadCanvas->SetActive(false);
}

void TavlinAdTestScript::OnRewarededReady() {
    kw::Log::Message(TAG, "REWARED IS READY");
}

void TavlinAdTestScript::Ads_InitializeAdsManager() {
    AdsManager::Initialize(AdType::All);
}
void TavlinAdTestScript::Ads_ShowIS() {
    AdsManager::ShowInterstitial();
}
void TavlinAdTestScript::Ads_ShowRV() {
    // Captures nothing and uses only constants, so the reward can still arrive after this
    // component is gone.
    AdsManager::ShowRewarded([] { kw::Log::Message(TAG, REWARD_LINE); });
}
void TavlinAdTestScript::Ads_ShowBN() {
    AdsManager::ShowBanner();
}
void TavlinAdTestScript::Ads_HideBN() {
    AdsManager::HideBanner();
}
void TavlinAdTestScript::Ads_SetAudioLogoPos() {
    // With no anchor set, both the rectangle and its canvas are passed as null.
    kw::RectTransform* rect = _audioLogoAdUnitAnchor.Get();
    AdsManager::LinkLogoToUiRect(kw::AudioLogoPosition::Center, rect,
                                 rect ? AudioLogoAnchor::NearestCanvas(rect->gameObject()) : nullptr);
}
void TavlinAdTestScript::Ads_ShowAudioLogo() {
    AdsManager::ShowAudioLogo();
}
void TavlinAdTestScript::Ads_HideAudioLogo() {
    AdsManager::HideAudioLogo();
}
void TavlinAdTestScript::Ads_DisableIS() {
    AdsManager::DisableAdType(AdType::Interstitial);
}
void TavlinAdTestScript::Ads_DisableRV() {
    AdsManager::DisableAdType(AdType::Rewarded);
}
void TavlinAdTestScript::Ads_DisableBN() {
    AdsManager::DisableAdType(AdType::Banner);
}
void TavlinAdTestScript::Events_TryStage(int stageNum) {
    EventTracker::TryStage(stageNum, STAGE_NAME);
}
void TavlinAdTestScript::Events_ClearStage(int stageNum) {
    EventTracker::ClearStage(stageNum, STAGE_NAME);
}

// Registers AudioLogoAnchor too, so one call makes both component types known. The strings are the
// names under which scene documents set the fields, so renaming one breaks scenes that use it.
void RegisterAdTestTypes() {
    kw::ComponentRegistry::Register<TavlinAdTestScript>("TavlinAdTestScript")
        .Field("_bigBadCanvas", &TavlinAdTestScript::_bigBadCanvas)
        .Field("_audioLogoAdUnitAnchor", &TavlinAdTestScript::_audioLogoAdUnitAnchor)
        .Field("_buttons", &TavlinAdTestScript::_buttons)
        .Field("_logText", &TavlinAdTestScript::_logText)
        .Field("_logLines", &TavlinAdTestScript::_logLines);
    kw::ComponentRegistry::Register<AudioLogoAnchor>("AudioLogoAnchor")
        .Field("_anchor", &AudioLogoAnchor::_anchor);
}

} // namespace Quillfen
