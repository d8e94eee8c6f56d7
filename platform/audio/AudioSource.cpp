/*
 * Drives one main voice and a list of one-shots on a backend, holding only their ids. The backend
 * is looked up on each call, so a source without its own follows the program's current one. Volume
 * changes are pushed to the voices already started.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/Audio.h"
#include "platform/engine/Mathf.h"

#include <algorithm>

namespace kw {

AudioSource::AudioSource(IAudioBackend* backend) : _backend(backend) {}

AudioSource::~AudioSource() {
    Stop();
}

IAudioBackend& AudioSource::Backend() const {
    return _backend ? *_backend : Audio::Backend();
}

// Forgets one-shots that have ended; running this before each new one keeps the list from growing
// with every sound.
void AudioSource::Prune() {
    IAudioBackend& b = Backend();
    std::erase_if(_oneShots, [&](const Voice& v) { return !b.IsPlaying(v.id); });
}

void AudioSource::Play() {
    IAudioBackend& b = Backend();
    // Once _main is overwritten the old voice could no longer be stopped from here.
    if (_main != IAudioBackend::NO_VOICE) b.Stop(_main);
    _main = b.Play(_clip, {VoiceVolume(1.0f), _pitch, _loop});
}

void AudioSource::Play(const AudioClip& clip) {
    _clip = clip;
    Play();
}

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
    Prune();
    float scale = std::max(0.0f, volumeScale);
    auto id = Backend().Play(clip, {VoiceVolume(scale), _pitch, false});
    // The scale is kept so that later volume changes preserve it: at 0.8, source volume 0.5 gives
    // 0.4, and raising the source to 1 gives 0.8.
    if (id != IAudioBackend::NO_VOICE) _oneShots.push_back({id, scale});
}

void AudioSource::Stop() {
    IAudioBackend& b = Backend();
    if (_main != IAudioBackend::NO_VOICE) b.Stop(_main);
    _main = IAudioBackend::NO_VOICE;
    for (const auto& v : _oneShots)
        b.Stop(v.id);
    _oneShots.clear();
}

bool AudioSource::IsPlaying() const {
    const IAudioBackend& b = Backend();
    if (_main != IAudioBackend::NO_VOICE && b.IsPlaying(_main)) return true;
    return std::any_of(_oneShots.begin(), _oneShots.end(), [&](const Voice& v) { return b.IsPlaying(v.id); });
}

void AudioSource::SetVolume(float volume) {
    _volume = Mathf::Clamp01(volume);
    IAudioBackend& b = Backend();
    if (_main != IAudioBackend::NO_VOICE) b.SetVolume(_main, VoiceVolume(1.0f));
    for (const auto& v : _oneShots)
        b.SetVolume(v.id, VoiceVolume(v.scale));
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    // Setting the unchanged volume again sends 0 or the restored level to the live voices.
    SetVolume(_volume);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = Mathf::Clamp(pitch, 0.1f, 3.0f);
}

} // namespace kw
