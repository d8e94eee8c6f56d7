/*
 * Plays clips by converting each one to the device's rate and format, wrapping the result in a
 * mixer chunk and starting it on a channel. Play drives that path: drop stale conversions, get the
 * chunk, pick a channel, set its volume, start it. The slot vector is indexed by mixer channel and
 * ties a voice id to its channel, so its size has to match the mixer's channel count. Per-voice
 * calls look the id up there and have no effect when no slot holds it.
 */
#include "platform/audio/SdlMixerAudioBackend.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/QuietAlsa.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kw {

namespace {
bool g_open = false;
} // namespace

// Frees the chunk only; the samples it points to belong to the pcm vector beside it.
void SdlMixerAudioBackend::ChunkFree::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::Open(std::string& error) {
    if (g_open) {
        error = "the audio device is already open";
        return nullptr;
    }
    QuietAlsa quiet;
    bool ownsSubsystem = false;
    // The subsystem is shut down later only if it was started here, so audio that other code had
    // already started stays up.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("no audio driver: ") + SDL_GetError();
            return nullptr;
        }
        ownsSubsystem = true;
    }
    // Lack of OGG support is no reason to fail: WAV clips and generated sounds still play.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning("Audio", std::string("OGG decoding unavailable: ") + Mix_GetError());
    if (Mix_OpenAudio(FREQUENCY, AUDIO_S16SYS, OUTPUT_CHANNELS, BUFFER_FRAMES) != 0) {
        error = std::string("cannot open the audio device: ") + Mix_GetError();
        Mix_Quit();
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Made only after the device has opened, because the destructor closes the device
    // unconditionally.
    auto backend = std::make_unique<SdlMixerAudioBackend>(Token{});
    backend->_ownsAudioSubsystem = ownsSubsystem;
    // ChunkFor converts to the values reported here, not to the constants asked for above.
    Mix_QuerySpec(&backend->_frequency, &backend->_format, &backend->_channels);
    backend->_voices.resize(static_cast<size_t>(Mix_AllocateChannels(START_VOICES)));
    g_open = true;
    return backend;
}

std::unique_ptr<IAudioBackend> SdlMixerAudioBackend::OpenOrNull() {
    std::string error;
    if (auto device = Open(error)) return device;
    Log::Warning("Audio", "sound is off: " + error + "; playing without sound");
    return std::make_unique<NullAudioBackend>(/*recordPlays=*/false);
}

SdlMixerAudioBackend::SdlMixerAudioBackend(Token) {}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    Mix_HaltChannel(-1);
    _cache.clear(); // chunks before the device they were made for
    Mix_CloseAudio();
    Mix_Quit();
    if (_ownsAudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

// Returns the converted clip for this pitch, making it on first use. The cache entry owns the
// chunk, so the pointer is good only until that entry is erased. Null means the conversion failed,
// which has been logged.
Mix_Chunk* SdlMixerAudioBackend::ChunkFor(const AudioClip& clip, int pitchPercent) {
    auto key = std::pair{clip.Id(), pitchPercent};
    auto it = _cache.find(key);
    if (it != _cache.end() && !it->second.clip.expired()) return it->second.chunk.get();
    if (it != _cache.end()) _cache.erase(it); // a dead clip's address, reused by a new one

    // Declaring the clip's rate scaled by the pitch and converting to the device rate resamples it.
    int sourceRate = static_cast<int>(std::lround(clip.Frequency() * pitchPercent / 100.0));
    // At pitch 200 a 44100 Hz clip is declared as 88200 Hz; on a 44100 Hz device that leaves half
    // the frames, so it sounds an octave up and lasts half as long.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.Channels()), sourceRate, _format,
                          static_cast<Uint8>(_channels), _frequency) < 0) {
        Log::Error("Audio", std::string("cannot convert clip: ") + SDL_GetError(), clip.Name());
        return nullptr;
    }
    auto samples = clip.Samples();
    size_t bytes = samples.size_bytes();
    Converted c;
    c.clip = clip.Handle();
    // SDL converts in place, and steps on the way can need more room than the input, hence
    // len_mult; len_cvt then gives the final size.
    c.pcm.resize(bytes * std::max(1, cvt.len_mult));
    std::memcpy(c.pcm.data(), samples.data(), bytes);
    if (cvt.needed) {
        cvt.buf = c.pcm.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) < 0) {
            Log::Error("Audio", std::string("cannot convert clip: ") + SDL_GetError(), clip.Name());
            return nullptr;
        }
        bytes = static_cast<size_t>(cvt.len_cvt);
    }
    c.pcm.resize(bytes);
    // The chunk refers to this buffer without copying it, so pcm must not be resized from here on.
    // Moving the entry into the cache is fine, as a moved vector keeps its storage.
    c.chunk.reset(Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(bytes)));
    if (!c.chunk) {
        Log::Error("Audio", std::string("cannot make a mixer chunk: ") + Mix_GetError(), clip.Name());
        return nullptr;
    }
    Mix_Chunk* chunk = c.chunk.get();
    _cache.insert_or_assign(key, std::move(c));
    return chunk;
}

// Takes an idle channel first, then doubles the channel count (16, 32, 64), and at the limit cuts
// the oldest voice. The caller overwrites the slot it gets, which retires the previous voice's id.
int SdlMixerAudioBackend::FreeChannel() {
    for (int ch = 0; ch < static_cast<int>(_voices.size()); ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (static_cast<int>(_voices.size()) < MAX_VOICES) {
        int before = static_cast<int>(_voices.size());
        int now = Mix_AllocateChannels(std::min(MAX_VOICES, std::max(1, before * 2)));
        _voices.resize(static_cast<size_t>(now));
        if (now > before) return before;
    }
    // Every voice busy: the oldest sound matters least in a stream of taps.
    // Voice ids only grow, so the smallest is the oldest (the mixer's own clock ties within a millisecond).
    int oldest = 0;
    for (int ch = 1; ch < static_cast<int>(_voices.size()); ++ch)
        if (_voices[ch].id < _voices[oldest].id) oldest = ch;
    Mix_HaltChannel(oldest);
    return oldest;
}

IAudioBackend::VoiceId SdlMixerAudioBackend::Play(const AudioClip& clip, const PlayParams& params) {
    if (!clip.IsValid() || clip.SampleFrames() == 0) return NO_VOICE;
    PurgeCache();
    // Rounding to whole percents keeps the cache small: pitches 1.0 and 1.004 both give 100 and
    // share one conversion.
    int pitchPercent =
        static_cast<int>(std::lround(Mathf::Clamp(params.pitch, MIN_PITCH, MAX_PITCH) * 100.0f));
    Mix_Chunk* chunk = ChunkFor(clip, pitchPercent);
    if (!chunk) return NO_VOICE;
    int ch = FreeChannel();
    _voices[ch] = {Audio::NextVoiceId(), Mathf::Clamp01(params.volume)};
    ApplyVolume(ch); // before it starts, so there is no click at full volume
    if (Mix_PlayChannel(ch, chunk, params.loop ? -1 : 0) < 0) {
        Log::Warning("Audio", std::string("cannot play: ") + Mix_GetError(), clip.Name());
        // Clears the slot so the id of a voice that never started cannot be found.
        _voices[ch] = {};
        return NO_VOICE;
    }
    return _voices[ch].id;
}

int SdlMixerAudioBackend::FindChannel(VoiceId voice) const {
    // Idle slots hold NO_VOICE, so searching for it would match one of them.
    if (voice == NO_VOICE) return -1;
    for (int ch = 0; ch < static_cast<int>(_voices.size()); ++ch)
        if (_voices[ch].id == voice) return ch;
    return -1;
}

void SdlMixerAudioBackend::Stop(VoiceId voice) {
    int ch = FindChannel(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    _voices[ch] = {};
}

void SdlMixerAudioBackend::StopAll() {
    Mix_HaltChannel(-1);
    for (auto& v : _voices)
        v = {};
}

bool SdlMixerAudioBackend::IsPlaying(VoiceId voice) const {
    int ch = FindChannel(voice);
    // A voice that ended by itself keeps its id in the slot until the channel is reused, so
    // finding the id is not enough.
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlMixerAudioBackend::SetVolume(VoiceId voice, float volume) {
    int ch = FindChannel(voice);
    if (ch < 0) return;
    _voices[ch].volume = Mathf::Clamp01(volume);
    ApplyVolume(ch);
}

void SdlMixerAudioBackend::SetMasterVolume(float volume) {
    _master = Mathf::Clamp01(volume);
    for (int ch = 0; ch < static_cast<int>(_voices.size()); ++ch)
        ApplyVolume(ch);
}

void SdlMixerAudioBackend::ApplyVolume(int channel) {
    // Voice and master volume multiply onto the mixer's 0 to 128 scale: 0.5 and 0.5 give 32.
    Mix_Volume(channel, static_cast<int>(std::lround(_voices[channel].volume * _master * MIX_MAX_VOLUME)));
}

// Frees conversions whose clip is gone. Freeing a chunk halts any channel playing it, so the
// chunks in use are gathered first and kept for a later pass.
void SdlMixerAudioBackend::PurgeCache() {
    // A one-shot of a temporary clip must play to its end, so only idle chunks go.
    std::vector<Mix_Chunk*> playing;
    for (int ch = 0; ch < static_cast<int>(_voices.size()); ++ch)
        if (Mix_Playing(ch)) playing.push_back(Mix_GetChunk(ch));
    std::erase_if(_cache, [&](const auto& entry) {
        return entry.second.clip.expired() &&
               std::find(playing.begin(), playing.end(), entry.second.chunk.get()) == playing.end();
    });
}

void SdlMixerAudioBackend::Update(double time) {
    // Also done every frame, so memory is released even when no further Play comes.
    PurgeCache();
}

} // namespace kw
