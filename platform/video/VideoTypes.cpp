/*
 * Binds each stored field name to a public member of VideoPlayer; the strings are separate from
 * the member names, so renaming a member need not change its stored name.
 */
#include "platform/video/VideoTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"

namespace kw {

void RegisterVideoTypes() {
    ComponentRegistry::Register<VideoPlayer>("VideoPlayer")
        .Field("clip", &VideoPlayer::clip)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("muted", &VideoPlayer::muted)
        .Field("volume", &VideoPlayer::volume)
        .Field("targetRawImage", &VideoPlayer::targetRawImage);
}

} // namespace kw
