/*
 * Prepares the shared clip list in Awake, then draws, plays and links from it. PrepareList drops
 * unusable entries, sorts the rest and binds the tap; with no list, no player or no entry left, it
 * removes the object instead. Being enabled or regaining focus draws a new _mediaIndex and plays
 * that clip, while being disabled or losing focus stops it. LinkToStore uses the same index, so
 * the tap matches the drawn clip.
 */
#include "sdk/core/CPButton.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quillfen {

namespace {
constexpr const char* TAG = "CPButton";
}

void CPButton::Awake() {
    PrepareList();
}

void CPButton::PrepareList() {
    // A list or player set by the scene wins; the lookups fill only what is unset.
    if (!_videoList) _videoList = kw::Resources::Load<CPVideoList>(CPVideoList::RESOURCE_NAME);
    if (!_vp) _vp = GetComponent<kw::VideoPlayer>();
    // Without a list or a player the button could only show an empty frame: no button at all.
    if (!_videoList) {
        kw::Log::Warning(TAG,
                         std::string("[TAVLIN] No cross-promotion list \"") + CPVideoList::RESOURCE_NAME +
                             "\" could be read; the button is removed",
                         Path());
        RemoveButton();
        return;
    }
    if (!_vp) {
        kw::Log::Warning(TAG, "[TAVLIN] No video player on the cross-promotion button; the button is removed",
                         Path());
        RemoveButton();
        return;
    }

    auto& list = _videoList->list;
    const std::string& self = kw::Application::identifier();
    // Last to first, so a removal does not skip the next entry.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const VideoAndUrl& e = list[size_t(i)];
        const std::optional<std::string> bundle = e.bundleID();
        // The first reason that fits is the one logged, and null keeps the entry. The finite test
        // is needed because NaN <= 0 is false, and a NaN weight would break both the sort's
        // ordering and the total.
        const char* why = nullptr;
        if (bundle && *bundle == self)
            why = " because it is targeting this game";
        else if (e.androidUrl.empty() || e.videoClip.empty())
            why = " because it does not contain store url or video";
        else if (!std::isfinite(e.weight) || e.weight <= 0)
            why = " because its weight is not a positive number";
        if (!why) continue;
        // Logged before the erase, which shifts later entries down and leaves e no longer
        // referring to the removed one.
        kw::Log::Warning(TAG, "[TAVLIN] Removing " + e.name + why);
        list.erase(list.begin() + i);
    }
    // Heaviest first; entries of equal weight keep the order they were edited in.
    std::stable_sort(list.begin(), list.end(),
                     [](const VideoAndUrl& a, const VideoAndUrl& b) { return a.weight > b.weight; });

    if (list.empty()) {
        kw::Log::Error(TAG, NO_ENTRY_ERROR, Path());
        RemoveButton();
        return;
    }
    kw::UI::Button* button = GetComponentInChildren<kw::UI::Button>(true);
    if (!button) {
        // The object stays in this case: its clip can still play, only the tap is lost.
        kw::Log::Warning(TAG, "[TAVLIN] The cross-promotion button has no button to tap", Path());
        return;
    }
    button->onClick.AddListener([self = kw::Ref<CPButton>(this)] {
        if (CPButton* b = self.Get()) b->LinkToStore();
    });
}

void CPButton::RemoveButton() {
    // With the list gone, DrawMediaIndex and LinkToStore return early if they are still called on
    // this object.
    _videoList.reset();
    kw::Destroy(gameObject());
}

// Walks the entries, taking each weight off r until r falls inside one. With weights 5, 3 and 2, a
// draw of 6 passes the first, leaves 1, and lands on index 1; a draw of 9 leaves 4, then 1, and
// lands on index 2.
int CPButton::EntryForDraw(float r) const {
    if (!_videoList || _videoList->list.empty()) return -1;
    const auto& list = _videoList->list;
    for (size_t i = 0; i < list.size(); ++i) {
        if (r < list[i].weight) return int(i);
        r -= list[i].weight;
    }
    return int(list.size()) - 1;
}

bool CPButton::DrawMediaIndex() {
    if (!_videoList || _videoList->list.empty()) return false;
    // Summed anew on each draw, so the total follows changes that another button makes to the
    // shared list.
    float total = 0;
    for (const VideoAndUrl& e : _videoList->list)
        total += e.weight;
    // 24 random bits onto [0, 1): the total itself is never drawn.
    const float u = float(kw::Random::Engine()() >> 8) / float(1u << 24);
    _mediaIndex = EntryForDraw(total * u);
    return true;
}

void CPButton::ShuffleVideo() {
    // The draw comes first, so _mediaIndex moves even when there is no player.
    if (!DrawMediaIndex() || !_vp) return;
    _vp->SetClip((*_videoList)[_mediaIndex].videoClip);
    _vp->Play();
}

void CPButton::LinkToStore() {
    // The index can come from the scene document, and the shared list can shrink after a draw, so
    // the range is checked before use.
    if (!_videoList || _mediaIndex < 0 || _mediaIndex >= _videoList->count()) return;
    const VideoAndUrl& e = (*_videoList)[_mediaIndex];
    if (!kw::Application::IsOpenableUrl(e.url())) {
        kw::Log::Warning(TAG,
                         "[TAVLIN] Not opening the store link of " + e.name +
                             ": only http, https and store links of at most " +
                             std::to_string(kw::Application::MAX_URL_LENGTH) +
                             " bytes, with no user name before the host, are opened",
                         kw::TextExcerpt(e.url(), 120));
        return;
    }
    kw::Application::OpenURL(e.url());
}

void CPButton::StopVideo() {
    if (_vp) _vp->Stop();
}

void CPButton::OnEnable() {
    ShuffleVideo();
}
void CPButton::OnDisable() {
    StopVideo();
}

void CPButton::OnApplicationFocus(bool focused) {
    if (focused)
        ShuffleVideo();
    else
        StopVideo();
}

void RegisterCPButtonType() {
    using B = CPButton;
    // Reads back as an empty string whichever list is set, so the property does not return the
    // path it was given.
    std::function<std::string(const B&)> getList = [](const B&) { return std::string(); };
    // A path that does not load leaves the list unset (the loader names the file), so the button falls
    // back to the list of the usual name.
    std::function<void(B&, std::string)> setList = [](B& b, std::string path) {
        // An empty path leaves the list null, the same state as a failed load, and PrepareList
        // then tries the default name.
        b._videoList = path.empty() ? nullptr : kw::Resources::Load<CPVideoList>(path);
    };
    kw::ComponentRegistry::Register<B>("CPButton")
        .Field("_vp", &B::_vp)
        .Property<std::string>("_videoList", getList, setList)
        .Field("_mediaIndex", &B::_mediaIndex);
}

} // namespace Quillfen
