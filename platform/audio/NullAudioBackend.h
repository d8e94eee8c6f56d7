#pragma once
// Headless audio: plays nothing, records every play (unless told not to), and runs voices on the frame clock
// so tests can see them.
#include "platform/audio/IAudioBackend.h"

#include <string>
#include <vector>

namespace kw {

class NullAudioBackend : public IAudioBackend {
  public:
    struct PlayRecord {
        std::string clip;
        float volume = 1; // as asked, before the master volume
        float pitch = 1;
        bool loop = false;
        double time = 0; // the time last given to Update
        VoiceId voice = NO_VOICE;
    };

    // A run of hours keeps no record: it would grow with every sound.
    explicit NullAudioBackend(bool recordPlays = true) : _record(recordPlays) {}
    const char* Name() const override { return "null"; }
    VoiceId Play(const AudioClip& clip, const PlayParams& params) override;
    void Stop(VoiceId voice) override;
    void StopAll() override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return _master; }
    // A voice ends once its clip's length (over its pitch) has passed; looping ones run until stopped.
    void Update(double time) override;

    const std::vector<PlayRecord>& Plays() const { return _plays; }
    int PlayCount(const std::string& clipName) const;
    void ClearPlays() { _plays.clear(); }
    int PlayingVoices() const { return static_cast<int>(_voices.size()); }
    // The volume a playing voice has now; -1 when it is not playing.
    float VoiceVolume(VoiceId voice) const;

  private:
    struct Voice {
        VoiceId id;
        double end;
        float volume;
    };
    std::vector<PlayRecord> _plays;
    std::vector<Voice> _voices;
    double _time = 0;
    float _master = 1;
    bool _record;
};

} // namespace kw
