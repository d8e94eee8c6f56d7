/*
 * Makes 16-bit mono or stereo clips from memory or files and writes them out as WAV. LoadFile
 * decodes through SDL_mixer when its device is open and through plain SDL otherwise; both routes
 * go through ToS16 and end in FromSamples, which checks the layout. A clip without _data is the
 * empty clip, and the accessors accept it.
 */
#include "platform/audio/AudioClip.h"

#include "platform/engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace kw {

namespace {

// Converts raw audio in any SDL format to 16-bit native-endian with at most two channels.
std::optional<std::vector<std::int16_t>> ToS16(const Uint8* data, Uint32 length, SDL_AudioFormat format,
                                               int channels, int frequency, int outChannels,
                                               std::string& error) {
    // Input and output frequency are the same, so only sample format and channel count change.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), frequency, AUDIO_S16SYS,
                          static_cast<Uint8>(outChannels), frequency) < 0) {
        error = SDL_GetError();
        return std::nullopt;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size, length
    // times len_mult, not just the input.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
    std::memcpy(buffer.data(), data, length);
    if (cvt.needed) {
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        if (SDL_ConvertAudio(&cvt) < 0) {
            error = SDL_GetError();
            return std::nullopt;
        }
        length = static_cast<Uint32>(cvt.len_cvt);
    }
    // Integer division drops an incomplete last frame: 10 stereo bytes are 5 samples, hence 2
    // frames and 4 samples kept.
    size_t frames = length / sizeof(std::int16_t) / outChannels;
    std::vector<std::int16_t> samples(frames * outChannels);
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

} // namespace

AudioClip AudioClip::FromSamples(std::vector<std::int16_t> samples, int channels, int frequency,
                                 std::string name) {
    // The channel test comes first, so the modulo never divides by 0. An empty sample list passes
    // and gives a clip with data but no sound.
    if (channels < 1 || channels > 2 || frequency < 1000 || frequency > 384000 ||
        samples.size() % channels != 0) {
        Log::Error("Audio",
                   "bad clip: " + std::to_string(channels) + " channels, " + std::to_string(frequency) +
                       " Hz, " + std::to_string(samples.size()) + " samples",
                   name);
        return {};
    }
    AudioClip clip;
    auto data = std::make_shared<Data>();
    data->name = std::move(name);
    data->channels = channels;
    data->frequency = frequency;
    data->samples = std::move(samples);
    clip._data = std::move(data);
    return clip;
}

// Mix_QuerySpec returns how often the device has been opened, 0 when closed; LoadFile chooses its
// route by the same test.
bool AudioClip::CanDecodeCompressed() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

std::optional<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "audio clip " + path + ": file not found";
        return std::nullopt;
    }
    std::string name = std::filesystem::path(path).stem().string();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    std::string why;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        // The mixer converts to the device's format while loading, so the spec queried above
        // describes abuf, not the file's own: a 22050 Hz file on a 44100 Hz device yields a 44100
        // Hz clip. The 1 has the mixer close the stream.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (!chunk) {
            error = "audio clip " + path + ": cannot decode: " + Mix_GetError();
            return std::nullopt;
        }
        auto samples =
            ToS16(chunk->abuf, chunk->alen, format, channels, frequency, std::min(channels, 2), why);
        Mix_FreeChunk(chunk);
        if (!samples) {
            error = "audio clip " + path + ": cannot convert: " + why;
            return std::nullopt;
        }
        return FromSamples(std::move(*samples), std::min(channels, 2), frequency, name);
    }
    // No device open (headless): SDL alone reads WAV.
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, &wav, &buffer, &length)) {
        error = "audio clip " + path +
                ": cannot decode without an open audio device (WAV only then): " + SDL_GetError();
        return std::nullopt;
    }
    int outChannels = std::min<int>(wav.channels, 2);
    // The format comes from the file here, so the clip keeps the file's frequency. ToS16 copies,
    // so the buffer can be freed straight after.
    auto samples = ToS16(buffer, length, wav.format, wav.channels, wav.freq, outChannels, why);
    SDL_FreeWAV(buffer);
    if (!samples) {
        error = "audio clip " + path + ": cannot convert: " + why;
        return std::nullopt;
    }
    return FromSamples(std::move(*samples), outChannels, wav.freq, name);
}

bool AudioClip::SaveWav(const std::string& path, std::string& error) const {
    if (!_data) {
        error = "audio clip " + path + ": nothing to save, the clip is empty";
        return false;
    }
    // Binary mode keeps a 0x0A byte in the samples from becoming two bytes on Windows.
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = "audio clip " + path + ": cannot write";
        return false;
    }
    // WAV is little-endian; shifting out single bytes gives that order on any host.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    std::uint32_t bytes = static_cast<std::uint32_t>(_data->samples.size() * 2);
    out.write("RIFF", 4);
    // 36 counts the header bytes after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the
    // data header. 2000 samples make 4000 bytes, so 4036 is written.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(static_cast<std::uint16_t>(_data->channels));
    u32(static_cast<std::uint32_t>(_data->frequency));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    u32(static_cast<std::uint32_t>(_data->frequency * _data->channels * 2));
    u16(static_cast<std::uint16_t>(_data->channels * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (std::int16_t s : _data->samples)
        u16(static_cast<std::uint16_t>(s));
    if (!out) {
        error = "audio clip " + path + ": write failed";
        return false;
    }
    return true;
}

const std::string& AudioClip::Name() const {
    static const std::string NONE;
    return _data ? _data->name : NONE;
}

// The span only views the clip's samples, so it must not outlive them.
std::span<const std::int16_t> AudioClip::Samples() const {
    return _data ? std::span<const std::int16_t>(_data->samples) : std::span<const std::int16_t>();
}

} // namespace kw
