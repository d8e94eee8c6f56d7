#pragma once
// A sound as 16-bit PCM: loaded from a WAV/OGG file or made from generated samples; cheap to copy.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kw {

class AudioClip {
  public:
    AudioClip() = default; // empty: plays nothing

    // Interleaved samples; channels 1 or 2. Returns an empty clip (and logs) on bad arguments.
    static AudioClip FromSamples(std::vector<std::int16_t> samples, int channels, int frequency,
                                 std::string name);
    // Decodes through the open mixer (WAV, OGG, ...) when there is one, else WAV through SDL alone.
    // On failure returns nullopt and sets error naming the file.
    static std::optional<AudioClip> LoadFile(const std::string& path, std::string& error);
    // Whether LoadFile can read compressed files (OGG) now: only through an open mixer.
    static bool CanDecodeCompressed();
    // Writes a 16-bit PCM WAV file, e.g. to listen to a generated sound.
    bool SaveWav(const std::string& path, std::string& error) const;

    bool IsValid() const { return _data != nullptr; }
    const std::string& Name() const;
    int Channels() const { return _data ? _data->channels : 0; }
    int Frequency() const { return _data ? _data->frequency : 0; }
    int SampleFrames() const { return _data ? static_cast<int>(_data->samples.size()) / _data->channels : 0; }
    float Length() const { return _data ? static_cast<float>(SampleFrames()) / _data->frequency : 0.0f; }
    std::span<const std::int16_t> Samples() const;
    // Identity shared by copies, for backends that cache a converted form of the clip.
    std::weak_ptr<const void> Handle() const { return _data; }
    const void* Id() const { return _data.get(); }

  private:
    struct Data {
        std::string name;
        int channels = 1;
        int frequency = 44100;
        std::vector<std::int16_t> samples;
    };
    std::shared_ptr<const Data> _data;
};

} // namespace kw
