#pragma once
// A procedural animation clip: tracks that move, turn, scale or fade parts of an object by formula, and
// events that call a method at a given time. Clips are data, written in controller documents.
#include "platform/engine/RecordFields.h"
#include "platform/engine/Vector3.h"

#include <string>
#include <vector>

namespace kw {

// What a track does to its target, x = 2π · frequency · (t − start) + phase:
//   bob     local position += axis · (offset + amplitude · sin x)
//   swing   local rotation += axis · (offset + amplitude · sin x), degrees (a leg or an arm)
//   wave    the same as swing, held at a raised offset (a hand waving hello)
//   pulse   local scale ×= 1 + offset + amplitude · sin x, uniformly
//   squash  local scale y ×= 1 + amplitude · sin x, x and z by its inverse square root (volume kept)
//   fade    alpha from `from` to `to` over the track's time window; the canvas group of the target, or
//           its UI graphic's colour; after the window the end value holds
enum class TrackKind { Bob, Swing, Wave, Pulse, Squash, Fade };

struct AnimationTrack {
    std::string target; // path below the animator's object ("Legs/Left"); empty: the object itself
    std::string kind = "swing";
    Vector3 axis{1, 0, 0};
    float amplitude = 0;
    float frequency = 1; // cycles per second
    float phase = 0;     // degrees
    float offset = 0;
    float from = 1, to = 1; // fade
    float start = 0;        // seconds into the clip
    float duration = 0;     // 0: to the end of the clip
    TrackKind parsedKind = TrackKind::Swing;
    static void Describe(RecordFields<AnimationTrack>& f);
};

struct AnimationEvent {
    float time = 0;
    std::string function; // a method registered with AnimationEvents
    static void Describe(RecordFields<AnimationEvent>& f);
};

struct AnimationClip {
    float length = 1;
    bool loop = true;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
    static void Describe(RecordFields<AnimationClip>& f);

    // Empty when the clip can play; otherwise what is wrong. Parses the track kinds.
    std::string Check();
};

// The change a clip makes to one target at one moment, relative to the target's rest pose.
struct PoseDelta {
    Vector3 position{0, 0, 0};
    Vector3 euler{0, 0, 0};
    Vector3 scale{1, 1, 1};
    float alpha = -1; // below 0: the clip does not fade this target
};

PoseDelta Lerp(const PoseDelta& a, const PoseDelta& b, float w, float restAlpha);

// Adds the track's effect at clip time t to a delta.
void ApplyTrack(const AnimationTrack& track, float clipLength, float t, PoseDelta& delta);

} // namespace kw
