#pragma once
// Plays clips as voices; one implementation talks to the sound device, another only records (headless).
#include <cstdint>

namespace kw {

class AudioClip;

class IAudioBackend {
  public:
    using VoiceId = std::uint64_t;
    static constexpr VoiceId NO_VOICE = 0;

    struct PlayParams {
        float volume = 1.0f; // 0..1, before the master volume
        float pitch = 1.0f;  // playback speed; 2 is an octave up
        bool loop = false;
    };

    virtual ~IAudioBackend() = default;
    virtual const char* Name() const = 0;
    // NO_VOICE when nothing could play (empty clip, no free voice).
    virtual VoiceId Play(const AudioClip& clip, const PlayParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void StopAll() = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;
    // Once per frame with the frame's time in seconds.
    virtual void Update(double time) {}
};

} // namespace kw
