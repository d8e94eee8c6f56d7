#pragma once
// Audio on the sound device through SDL_mixer: 44.1 kHz stereo, one mixer channel per voice, growing on
// demand.
#include "platform/audio/IAudioBackend.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;

namespace kw {

class SdlMixerAudioBackend : public IAudioBackend {
    struct Token {};

  public:
    static constexpr int FREQUENCY = 44100;
    static constexpr int OUTPUT_CHANNELS = 2;
    static constexpr int BUFFER_FRAMES = 1024; // about 23 ms: short enough for tap feedback
    static constexpr int START_VOICES = 16;
    static constexpr int MAX_VOICES = 64; // past this the oldest voice is cut
    static constexpr float MIN_PITCH = 0.1f;
    static constexpr float MAX_PITCH = 3.0f;

    // The device, or nullptr with error set. Only one can be open at a time (SDL_mixer is global).
    static std::unique_ptr<SdlMixerAudioBackend> Open(std::string& error);
    // The device if it opens, else a NullAudioBackend after a warning: a machine without sound still runs.
    static std::unique_ptr<IAudioBackend> OpenOrNull();

    explicit SdlMixerAudioBackend(Token);
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    const char* Name() const override { return "sdl-mixer"; }
    // Pitch is made by resampling the clip (cached per clip and pitch step of 1%).
    VoiceId Play(const AudioClip& clip, const PlayParams& params) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return _master; }
    // Drops converted clips whose AudioClip is gone and which no voice is playing.
    void Update(double time) override;

    int DeviceFrequency() const { return _frequency; }
    int DeviceChannels() const { return _channels; }
    int AllocatedVoices() const { return static_cast<int>(_voices.size()); }

  private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct Converted {
        std::weak_ptr<const void> clip;
        std::vector<unsigned char> pcm; // declared before chunk: the chunk points into it
        std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
    };
    struct VoiceSlot {
        VoiceId id = NO_VOICE;
        float volume = 1;
    };

    Mix_Chunk* ChunkFor(const AudioClip& clip, int pitchPercent);
    int FreeChannel();
    int FindChannel(VoiceId voice) const;
    void ApplyVolume(int channel);
    void PurgeCache();

    bool _ownsAudioSubsystem = false;
    int _frequency = 0, _channels = 0;
    unsigned short _format = 0;
    float _master = 1;
    std::vector<VoiceSlot> _voices; // indexed by mixer channel
    std::map<std::pair<const void*, int>, Converted> _cache;
};

} // namespace kw
