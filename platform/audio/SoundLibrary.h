#pragma once
// The game's named sounds: a file from the sound folder when one exists, else the ToneSynth version.
#include "platform/audio/AudioClip.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class SoundLibrary {
  public:
    // "tap", "coin", "upgrade", "whoosh", "burst".
    static const std::vector<std::string>& BuiltInNames();
    // Each built-in name as <directory>/<name>.ogg or .wav; a missing or unreadable file (which
    // logs a warning) falls back to the made sound. An empty directory means made sounds only.
    // Without an open audio device (headless) only WAV files are read: nothing would play the others.
    void LoadDefaults(const std::string& directory);
    // <directory>/<name>.ogg or .wav when there is one (a file that does not load logs a warning); false,
    // silently, when there is none or it cannot be read now.
    bool LoadNamed(const std::string& directory, const std::string& name);
    // Loads or replaces one named sound from a file; false with error on failure.
    bool Load(const std::string& name, const std::string& path, std::string& error);
    void Set(const std::string& name, AudioClip clip) { _clips[name] = std::move(clip); }
    bool Has(std::string_view name) const { return _clips.find(name) != _clips.end(); }
    // Unknown names log once and give an empty clip, which plays nothing.
    const AudioClip& Get(std::string_view name) const;
    // The file a sound came from, empty when it was made.
    std::string SourceOf(std::string_view name) const;

  private:
    std::map<std::string, AudioClip, std::less<>> _clips;
    std::map<std::string, std::string, std::less<>> _sources;
    mutable std::set<std::string, std::less<>> _reportedMissing;
};

} // namespace kw
