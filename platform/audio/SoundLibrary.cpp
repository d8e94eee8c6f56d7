/*
 * Fills a map of named clips and hands them out by name. LoadDefaults tries Load on the files for
 * a built-in name and falls back on Made; Load also records the path that SourceOf later returns.
 * Get answers an unknown name with a shared empty clip, so callers need no check.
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
    // Names not listed above end here, so a new entry in BuiltInNames sounds as the whoosh until
    // it gets a line of its own.
    return ToneSynth::Whoosh();
}

} // namespace

const std::vector<std::string>& SoundLibrary::BuiltInNames() {
    static const std::vector<std::string> NAMES = {"tap", "coin", "upgrade", "whoosh", "burst"};
    return NAMES;
}

void SoundLibrary::LoadDefaults(const std::string& directory) {
    namespace fs = std::filesystem;
    for (const auto& name : BuiltInNames()) {
        bool loaded = false;
        if (!directory.empty()) {
            for (const char* ext : {".ogg", ".wav"}) {
                fs::path file = fs::path(directory) / (name + ext);
                std::error_code ec;
                // The error_code overload reports a missing folder as false instead of throwing.
                if (!fs::is_regular_file(file, ec)) continue;
                std::string error;
                if (Load(name, file.string(), error)) {
                    loaded = true;
                    break;
                }
                Log::Warning("Audio", error + "; using the made sound", name);
            }
        }
        if (!loaded) {
            _clips[name] = Made(name);
            // After an earlier load from a file, SourceOf would otherwise still name that file.
            _sources.erase(name);
        }
    }
}

bool SoundLibrary::Load(const std::string& name, const std::string& path, std::string& error) {
    auto clip = AudioClip::LoadFile(path, error);
    // A failed load leaves the previous clip and path in place.
    if (!clip) return false;
    _clips[name] = std::move(*clip);
    _sources[name] = path;
    return true;
}

const AudioClip& SoundLibrary::Get(std::string_view name) const {
    static const AudioClip NONE;
    auto it = _clips.find(name);
    if (it != _clips.end()) return it->second;
    // insert gives true in second just the first time a name is added.
    if (_reportedMissing.insert(std::string(name)).second)
        Log::Warning("Audio", "no sound named \"" + std::string(name) + "\"");
    return NONE;
}

std::string SoundLibrary::SourceOf(std::string_view name) const {
    auto it = _sources.find(name);
    return it == _sources.end() ? std::string() : it->second;
}

} // namespace kw
