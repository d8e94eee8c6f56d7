#include "platform/audio/ToneSynth.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kw {

namespace {

constexpr float TWO_PI = 2.0f * Mathf::PI;
constexpr float RATE = static_cast<float>(ToneSynth::SAMPLE_RATE);

std::vector<float> Silence(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * RATE), 0.0f);
}

// A struck note: instant attack (softened over 3 ms), exponential decay, a little second harmonic for shine.
void AddBell(std::vector<float>& out, float start, float frequency, float decay, float gain) {
    size_t first = static_cast<size_t>(start * RATE);
    for (size_t i = first; i < out.size(); ++i) {
        float t = static_cast<float>(i - first) / RATE;
        float env = std::exp(-t / decay) * std::min(1.0f, t / 0.003f);
        float s = std::sin(TWO_PI * frequency * t) + 0.3f * std::sin(TWO_PI * 2.0f * frequency * t);
        out[i] += gain * env * s;
    }
}

// Ends with a 10 ms fade so a tail that has not fully decayed does not click when cut.
AudioClip ToClip(const std::vector<float>& in, std::string name) {
    const size_t fade = std::min(in.size(), static_cast<size_t>(0.01f * RATE));
    std::vector<std::int16_t> samples(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        size_t left = in.size() - i;
        float gain = left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.0f;
        samples[i] =
            static_cast<std::int16_t>(std::lround(Mathf::Clamp(in[i] * gain, -1.0f, 1.0f) * 32767.0f));
    }
    return AudioClip::FromSamples(std::move(samples), 1, ToneSynth::SAMPLE_RATE, std::move(name));
}

} // namespace

AudioClip ToneSynth::Pop() {
    // A sine that drops in pitch fast reads as a soft "pop" rather than a beep.
    std::vector<float> out = Silence(0.09f);
    float phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / RATE;
        float frequency = 260.0f + 640.0f * std::exp(-t / 0.012f);
        phase += TWO_PI * frequency / RATE;
        float env = std::exp(-t / 0.022f) * std::min(1.0f, t / 0.002f);
        out[i] = 0.6f * env * std::sin(phase);
    }
    return ToClip(out, "pop");
}

AudioClip ToneSynth::Coin() {
    std::vector<float> out = Silence(0.45f);
    AddBell(out, 0.0f, 987.77f, 0.05f, 0.35f);  // B5
    AddBell(out, 0.07f, 1318.5f, 0.14f, 0.35f); // E6
    return ToClip(out, "coin");
}

AudioClip ToneSynth::Chime() {
    std::vector<float> out = Silence(0.9f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f}; // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        AddBell(out, 0.08f * i, notes[i], 0.22f, 0.22f);
    return ToClip(out, "chime");
}

AudioClip ToneSynth::Whoosh() {
    std::vector<float> out = Silence(0.4f);
    // Own generator with a fixed seed: the same sound every run.
    std::uint32_t noise = 0x12345678u;
    float low = 0, band = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(out.size());
        noise = noise * 1664525u + 1013904223u;
        float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        // State-variable filter whose centre sweeps up and back down with the swell.
        float swell = std::sin(Mathf::PI * t);
        float cutoff = 300.0f + 2500.0f * swell;
        float f = 2.0f * std::sin(Mathf::PI * cutoff / RATE);
        low += f * band;
        float high = white - low - 0.7f * band;
        band += f * high;
        out[i] = 0.9f * swell * swell * band;
    }
    return ToClip(out, "whoosh");
}

AudioClip ToneSynth::Burst() {
    // Two quick rising pops a fifth apart over a soft sparkle: festive, and over before the next burst.
    std::vector<float> out = Silence(0.085f);
    const float starts[] = {0.0f, 0.03f};
    const float bases[] = {520.0f, 780.0f};
    for (int k = 0; k < 2; ++k) {
        float phase = 0;
        const size_t first = static_cast<size_t>(starts[k] * RATE);
        for (size_t i = first; i < out.size(); ++i) {
            float t = static_cast<float>(i - first) / RATE;
            float frequency = bases[k] * (1.0f + 0.6f * (1.0f - std::exp(-t / 0.01f)));
            phase += TWO_PI * frequency / RATE;
            float env = std::exp(-t / 0.018f) * std::min(1.0f, t / 0.002f);
            out[i] += 0.32f * env * std::sin(phase);
        }
    }
    AddBell(out, 0.01f, 2093.0f, 0.02f, 0.08f); // C7 sparkle
    return ToClip(out, "burst");
}

AudioClip ToneSynth::Tone(float frequency, float seconds, float volume, std::string name) {
    std::vector<float> out = Silence(std::max(0.0f, seconds));
    const float fade = 0.005f;
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / RATE;
        float env = std::min({1.0f, t / fade, (seconds - t) / fade});
        out[i] = volume * std::max(0.0f, env) * std::sin(TWO_PI * frequency * t);
    }
    return ToClip(out, std::move(name));
}

} // namespace kw
