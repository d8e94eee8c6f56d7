/*
 * Copies the public volume and loop fields into the source just before each start.
 */
#include "platform/audio/AudioPlayer.h"

namespace kw {

void AudioPlayer::Play() {
    if (_source.Volume() != volume) _source.SetVolume(volume);
    _source.SetLoop(loop);
    _source.Play();
}

} // namespace kw
