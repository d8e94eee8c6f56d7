#pragma once
// A sound emitter the game code plays clips on: one main voice (Play) plus any number of one-shots.
#include "platform/audio/AudioClip.h"
#include "platform/audio/IAudioBackend.h"

#include <vector>

namespace kw {

class AudioSource {
  public:
    // nullptr plays through Audio::Backend(); a given backend must outlive the source.
    explicit AudioSource(IAudioBackend* backend = nullptr);
    // Stops the source's voices.
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void SetClip(AudioClip clip) { _clip = std::move(clip); }
    const AudioClip& Clip() const { return _clip; }

    // Restarts the main voice with the clip, volume, pitch and loop setting.
    void Play();
    void Play(const AudioClip& clip);
    // Fire and forget at volume * volumeScale; does not touch the main voice.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f);
    // Stops the main voice and the one-shots.
    void Stop();
    // True while the main voice or any one-shot is sounding.
    bool IsPlaying() const;

    // Volume and mute act on voices already playing; pitch and loop on the next Play.
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    void SetMute(bool mute);
    bool Mute() const { return _mute; }
    void SetPitch(float pitch);
    float Pitch() const { return _pitch; }
    void SetLoop(bool loop) { _loop = loop; }
    bool Loop() const { return _loop; }

  private:
    struct Voice {
        IAudioBackend::VoiceId id;
        float scale;
    };
    IAudioBackend& Backend() const;
    float VoiceVolume(float scale) const { return _mute ? 0.0f : _volume * scale; }
    void Prune();

    IAudioBackend* _backend;
    AudioClip _clip;
    float _volume = 1;
    float _pitch = 1;
    bool _loop = false;
    bool _mute = false;
    IAudioBackend::VoiceId _main = IAudioBackend::NO_VOICE;
    std::vector<Voice> _oneShots;
};

} // namespace kw
