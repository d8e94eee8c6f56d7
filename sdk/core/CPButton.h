#pragma once
// The cross-promotion button: plays a clip of one of the publisher's other games, drawn at random by
// weight each time the button is shown or the application comes back to the front, and opens that game's
// store page when tapped. Lives on a scene object with a video player and a button (its own or a child's).
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "sdk/core/CPVideoList.h"

#include <memory>

namespace kw {
class VideoPlayer;
}

namespace Quillfen {

class CPButton : public kw::Component {
  public:
    const char* TypeName() const override { return "CPButton"; }

    kw::Ref<kw::VideoPlayer> _vp;            // unset: the video player of this object
    std::shared_ptr<CPVideoList> _videoList; // unset: the resource "VideoList"
    int _mediaIndex = 0;                     // the entry on screen

    // Draws an entry and plays its clip.
    void ShuffleVideo();
    // Opens the store link of the entry on screen; the button's click handler.
    void LinkToStore();

    // The weighted draw alone: sets _mediaIndex from a uniform draw in [0, total weight). False when the
    // list is empty. ShuffleVideo is this and playback.
    bool DrawMediaIndex();
    // The entry a draw r in [0, total weight) lands on; a draw that passes every entry (r equal to the
    // total, or rounding) lands on the last one, so it never replays the previous clip. -1 when empty.
    int EntryForDraw(float r) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

    static constexpr const char* NO_ENTRY_ERROR = "[TAVLIN] No CP video and url found!";

  private:
    void PrepareList();
    void StopVideo();
    // Removes the whole button: nothing on it can work.
    void RemoveButton();
};

// The button's document fields; "_videoList" names a settings document by resource path.
void RegisterCPButtonType();

} // namespace Quillfen
