#pragma once
// Makes the game's short sounds from code (pop, coin, chime, whoosh, burst), so it has sound without asset
// files.
#include "platform/audio/AudioClip.h"

#include <string>

namespace kw {

class ToneSynth {
  public:
    static constexpr int SAMPLE_RATE = 44100;

    static AudioClip Pop();    // a soft, short pop for a tap
    static AudioClip Coin();   // a two-note ding when money comes in
    static AudioClip Chime();  // a rising arpeggio for an upgrade
    static AudioClip Whoosh(); // a swell of filtered noise for a transition
    static AudioClip Burst();  // a bright two-pop flourish, short enough to repeat ten times a second
    // A sine tone with a short fade in and out.
    static AudioClip Tone(float frequency, float seconds, float volume, std::string name);
};

} // namespace kw
