#pragma once
// An audio source on a scene object: one voice that a clip is set on and played, restarting what it was
// playing. Game code finds the players of an object with GetComponents, in the order they were added.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

namespace kw {

class AudioPlayer : public Component {
  public:
    const char* TypeName() const override { return "AudioPlayer"; }

    float volume = 1;
    // Plays its clip over and over (a tune) until stopped.
    bool loop = false;

    void SetClip(AudioClip clip) { _source.SetClip(std::move(clip)); }
    const AudioClip& clip() const { return _source.Clip(); }
    // Restarts the voice with the clip.
    void Play();
    void Stop() { _source.Stop(); }
    // Playback speed of the next Play (2 is an octave up).
    void SetPitch(float pitch) { _source.SetPitch(pitch); }
    // A muted player goes on playing unheard, so unmuting picks the sound up where it has got to.
    void SetMute(bool mute) { _source.SetMute(mute); }
    bool Mute() const { return _source.Mute(); }
    bool isPlaying() const { return _source.IsPlaying(); }

    void OnDisable() override { _source.Stop(); }

  private:
    AudioSource _source;
};

} // namespace kw
