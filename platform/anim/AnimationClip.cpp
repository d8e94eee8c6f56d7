/*
 * Binds the clip records to their document field names, validates a clip and turns its tracks into
 * pose offsets by formula. Check has to run before ApplyTrack, because it fills the parsedKind
 * that ApplyTrack branches on; without it a track would move as a swing whatever its kind says.
 * ApplyTrack accumulates into a PoseDelta that starts out neutral, so several tracks can act on
 * one target, and Lerp mixes two such deltas.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace kw {

void AnimationTrack::Describe(RecordFields<AnimationTrack>& f) {
    f.Field("target", &AnimationTrack::target)
        .Field("kind", &AnimationTrack::kind)
        .Field("axis", &AnimationTrack::axis)
        .Field("amplitude", &AnimationTrack::amplitude)
        .Field("frequency", &AnimationTrack::frequency)
        .Field("phase", &AnimationTrack::phase)
        .Field("offset", &AnimationTrack::offset)
        .Field("from", &AnimationTrack::from)
        .Field("to", &AnimationTrack::to)
        .Field("start", &AnimationTrack::start)
        .Field("duration", &AnimationTrack::duration);
}

void AnimationEvent::Describe(RecordFields<AnimationEvent>& f) {
    f.Field("time", &AnimationEvent::time).Field("function", &AnimationEvent::function);
}

void AnimationClip::Describe(RecordFields<AnimationClip>& f) {
    f.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Field("events", &AnimationClip::events);
}

namespace {
bool Finite(float v) {
    return std::isfinite(v);
}
constexpr size_t MAX_TRACKS = 256, MAX_EVENTS = 64;
constexpr float MAX_LENGTH = 3600.0f;
} // namespace

// Stops at the first fault and returns its message. Tracks before a faulty one already have their
// kind parsed by then.
std::string AnimationClip::Check() {
    if (!Finite(length) || length <= 0 || length > MAX_LENGTH)
        return "length " + std::to_string(length) + " is not between 0 and 3600 seconds";
    if (tracks.size() > MAX_TRACKS) return std::to_string(tracks.size()) + " tracks, more than 256";
    if (events.size() > MAX_EVENTS) return std::to_string(events.size()) + " events, more than 64";
    static const std::pair<const char*, TrackKind> kinds[] = {
        {"bob", TrackKind::Bob},     {"swing", TrackKind::Swing},   {"wave", TrackKind::Wave},
        {"pulse", TrackKind::Pulse}, {"squash", TrackKind::Squash}, {"fade", TrackKind::Fade}};
    for (size_t i = 0; i < tracks.size(); ++i) {
        AnimationTrack& t = tracks[i];
        std::string where = "track " + std::to_string(i) + " (\"" + t.target + "\")";
        bool known = false;
        for (auto& [name, kind] : kinds)
            if (t.kind == name) {
                t.parsedKind = kind;
                known = true;
            }
        if (!known)
            return where + ": unknown kind \"" + t.kind + "\" (bob, swing, wave, pulse, squash or fade)";
        for (float v : {t.axis.x, t.axis.y, t.axis.z, t.amplitude, t.frequency, t.phase, t.offset, t.from,
                        t.to, t.start, t.duration})
            if (!Finite(v)) return where + ": a value is not a finite number";
        if (t.start < 0 || t.duration < 0) return where + ": start and duration must not be negative";
    }
    for (auto& e : events) {
        // An event exactly at the clip's length is allowed.
        if (!Finite(e.time) || e.time < 0 || e.time > length)
            return "event \"" + e.function + "\" at " + std::to_string(e.time) + " s lies outside the clip";
        if (e.function.empty()) return "an event without a function";
    }
    return {};
}

PoseDelta Lerp(const PoseDelta& a, const PoseDelta& b, float w, float restAlpha) {
    PoseDelta d;
    d.position = a.position + (b.position - a.position) * w;
    d.euler = a.euler + (b.euler - a.euler) * w;
    d.scale = a.scale + (b.scale - a.scale) * w;
    // Alpha below 0 means "no fade", so it cannot be mixed as a number; the rest alpha stands in
    // for that side. From -1 to 0 with restAlpha 1 and w 0.25, the result is 0.75. If neither side
    // fades, d.alpha keeps its -1.
    if (a.alpha >= 0 || b.alpha >= 0) {
        float from = a.alpha >= 0 ? a.alpha : restAlpha, to = b.alpha >= 0 ? b.alpha : restAlpha;
        d.alpha = from + (to - from) * w;
    }
    return d;
}

void ApplyTrack(const AnimationTrack& track, float clipLength, float t, PoseDelta& delta) {
    // A duration of 0 runs to the clip's end: start 0.5 in a clip of 2 s gives a window of 1.5 s.
    // A start beyond the end gives 0, not a negative window.
    float window = track.duration > 0 ? track.duration : std::max(0.0f, clipLength - track.start);
    float local = t - track.start;
    if (track.parsedKind == TrackKind::Fade) {
        // Before its window a fade holds its start value, after it its end value.
        float u = window > 0 ? std::clamp(local / window, 0.0f, 1.0f) : (local >= 0 ? 1.0f : 0.0f);
        // A fade still to come sets the alpha only if no earlier track has. With one fade ending
        // at 1 s and the next starting at 2 s, the first one's end value therefore holds in
        // between; once started, the later track in the list wins.
        if (local >= 0 || delta.alpha < 0) delta.alpha = track.from + (track.to - track.from) * u;
        return;
    }
    // Outside its window a motion track adds nothing, so its target falls back towards rest
    // instead of holding the last value.
    if (local < 0 || local > window) return;
    constexpr float TWO_PI = 6.28318530718f;
    float s = std::sin(TWO_PI * track.frequency * local + track.phase * (TWO_PI / 360.0f));
    switch (track.parsedKind) {
    case TrackKind::Bob:
        delta.position = delta.position + track.axis * (track.offset + track.amplitude * s);
        break;
    case TrackKind::Swing:
    case TrackKind::Wave:
        delta.euler = delta.euler + track.axis * (track.offset + track.amplitude * s);
        break;
    case TrackKind::Pulse:
        delta.scale = delta.scale * (1 + track.offset + track.amplitude * s);
        break;
    case TrackKind::Squash: {
        // The floor keeps the square root and the division finite when the amplitude reaches 1 or
        // more. With amplitude 0.75 and s = -1, sy is 0.25 and sxz is 2, and 0.25 · 2 · 2 leaves
        // the volume at 1.
        float sy = std::max(0.05f, 1 + track.amplitude * s);
        float sxz = 1 / std::sqrt(sy);
        delta.scale = {delta.scale.x * sxz, delta.scale.y * sy, delta.scale.z * sxz};
        break;
    }
    case TrackKind::Fade:
        break;
    }
}

} // namespace kw
