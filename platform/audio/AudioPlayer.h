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

    void SetClip(AudioClip clip) { _source.SetClip(std::move(clip)); }
    const AudioClip& clip() const { return _source.Clip(); }
    // Restarts the voice with the clip.
    void Play();
    void Stop() { _source.Stop(); }
    bool isPlaying() const { return _source.IsPlaying(); }

    void OnDisable() override { _source.Stop(); }

  private:
    AudioSource _source;
};

} // namespace kw
