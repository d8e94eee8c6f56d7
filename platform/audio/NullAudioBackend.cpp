/*
 * Simulates playback as a list of voices with end times. A voice counts as playing while it is in
 * the list, and leaves it through Stop, StopAll or an Update that reaches its end. Time moves only
 * in Update, so voices started between two updates share one start time.
 */
#include "platform/audio/NullAudioBackend.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Mathf.h"

#include <algorithm>
#include <limits>

namespace kw {

IAudioBackend::VoiceId NullAudioBackend::Play(const AudioClip& clip, const PlayParams& params) {
    if (!clip.IsValid()) return NO_VOICE;
    VoiceId id = Audio::NextVoiceId();
    // The floor keeps a zero or negative pitch from breaking the division below.
    float pitch = std::max(params.pitch, 0.01f);
    // A 3-second clip at pitch 2 started at time 10 ends at 11.5; infinity is never reached, so
    // loops stay.
    double end = params.loop ? std::numeric_limits<double>::infinity() : _time + clip.Length() / pitch;
    _voices.push_back({id, end, Mathf::Clamp01(params.volume)});
    if (_record) _plays.push_back({clip.Name(), params.volume, params.pitch, params.loop, _time, id});
    return id;
}

void NullAudioBackend::Stop(VoiceId voice) {
    std::erase_if(_voices, [&](const Voice& v) { return v.id == voice; });
}

void NullAudioBackend::StopAll() {
    _voices.clear();
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    return std::any_of(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.id == voice; });
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    for (auto& v : _voices)
        if (v.id == voice) v.volume = Mathf::Clamp01(volume);
}

void NullAudioBackend::SetMasterVolume(float volume) {
    _master = Mathf::Clamp01(volume);
}

void NullAudioBackend::Update(double time) {
    _time = time;
    std::erase_if(_voices, [&](const Voice& v) { return v.end <= _time; });
}

int NullAudioBackend::PlayCount(const std::string& clipName) const {
    return static_cast<int>(
        std::count_if(_plays.begin(), _plays.end(), [&](const PlayRecord& p) { return p.clip == clipName; }));
}

float NullAudioBackend::VoiceVolume(VoiceId voice) const {
    for (const auto& v : _voices)
        if (v.id == voice) return v.volume;
    // Volumes are clamped to 0..1, so -1 cannot be mistaken for one.
    return -1.0f;
}

} // namespace kw
