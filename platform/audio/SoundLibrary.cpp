/*
 * Fills a table from sound names to clips, taking a file where one loads and a synthesized clip
 * otherwise. LoadDefaults walks the built-in names through LoadNamed, which tries each file type
 * through Load. A second table holds the path of each loaded file.
 */
#include "platform/audio/SoundLibrary.h"

#include "platform/audio/ToneSynth.h"
#include "platform/engine/Log.h"

#include <filesystem>

namespace kw {

namespace {

AudioClip Made(const std::string& name) {
    if (name == "tap") return ToneSynth::Pop();
    if (name == "coin") return ToneSynth::Coin();
    if (name == "upgrade") return ToneSynth::Chime();
    if (name == "burst") return ToneSynth::Burst();
    // Also catches any name not listed above, so a new built-in name needs its own line.
    return ToneSynth::Whoosh();
}

} // namespace

const std::vector<std::string>& SoundLibrary::BuiltInNames() {
    static const std::vector<std::string> NAMES = {"tap", "coin", "upgrade", "whoosh", "burst"};
    return NAMES;
}

bool SoundLibrary::LoadNamed(const std::string& directory, const std::string& name) {
    namespace fs = std::filesystem;
    if (directory.empty()) return false;
    const bool compressed = AudioClip::CanDecodeCompressed();
    // OGG is tried first; if it exists but fails to load, the WAV still gets its chance.
    for (const char* ext : {".ogg", ".wav"}) {
        if (!compressed && std::string_view(ext) == ".ogg") continue;
        fs::path file = fs::path(directory) / (name + ext);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        std::string error;
        if (Load(name, file.string(), error)) return true;
        Log::Warning("Audio", error, name);
    }
    return false;
}

void SoundLibrary::LoadDefaults(const std::string& directory) {
    for (const auto& name : BuiltInNames()) {
        const bool loaded = LoadNamed(directory, name);
        if (!loaded) {
            _clips[name] = Made(name);
            // Forgets the path from an earlier load, so SourceOf reports the sound as made.
            _sources.erase(name);
        }
    }
}

bool SoundLibrary::Load(const std::string& name, const std::string& path, std::string& error) {
    auto clip = AudioClip::LoadFile(path, error);
    // A failed load leaves the sound already under this name in place.
    if (!clip) return false;
    _clips[name] = std::move(*clip);
    _sources[name] = path;
    return true;
}

const AudioClip& SoundLibrary::Get(std::string_view name) const {
    // Static, so the returned reference stays valid after the call.
    static const AudioClip NONE;
    auto it = _clips.find(name);
    if (it != _clips.end()) return it->second;
    if (_reportedMissing.insert(std::string(name)).second)
        Log::Warning("Audio", "no sound named \"" + std::string(name) + "\"");
    return NONE;
}

std::string SoundLibrary::SourceOf(std::string_view name) const {
    auto it = _sources.find(name);
    return it == _sources.end() ? std::string() : it->second;
}

} // namespace kw
