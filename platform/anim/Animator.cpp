/*
 * Turns a controller's states into poses on live transforms. SetController binds each track to a
 * Target that remembers its rest pose, then enters the first state; until that has succeeded once,
 * Step does nothing. Step picks a transition, moves the clock, has Evaluate build _live, blends it
 * with _from into _pose and hands that to Apply before events go out. The pose vectors are indexed
 * like _targets and hold differences from rest.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationEvents.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {
constexpr const char* TAG = "Animator";
}

void Animator::Awake() {
    if (_controller || controller.empty()) return;
    auto c = Resources::Load<AnimatorController>(controller);
    if (!c) {
        Log::Error(TAG, "controller \"" + controller + "\" could not be loaded; the animator stays still",
                   Path());
        return;
    }
    SetController(c, Resources::FileFor(controller));
}

bool Animator::SetController(std::shared_ptr<const AnimatorController> c, const std::string& source) {
    if (!c) return false;
    // Check writes parsed kinds and indices into the controller, so it runs on a copy and the
    // caller's object stays unchanged. Until it passes nothing is touched, and a controller set
    // earlier keeps playing.
    auto checked = std::make_shared<AnimatorController>(*c);
    if (std::string e = checked->Check(); !e.empty()) {
        Log::Error(TAG, source + ": " + e + "; the animator stays still", Path());
        return false;
    }
    // Put the old targets back to rest before taking new ones.
    if (!_targets.empty()) Apply(std::vector<PoseDelta>(_targets.size()));
    _controller = checked;
    _targets.clear();
    _trackTargets.clear();
    for (auto& state : _controller->states) {
        auto& ids = _trackTargets.emplace_back();
        for (auto& track : state.clip.tracks) {
            Transform* t = track.target.empty() ? transform() : transform()->Find(track.target);
            if (!t) {
                Log::Error(TAG,
                           source + ": state \"" + state.name + "\": no child \"" + track.target +
                               "\"; that track does nothing",
                           Path());
                ids.push_back(-1);
                continue;
            }
            // Tracks that reach the same transform, in whatever state, share one Target. With two
            // entries, each would write rest plus its own delta in Apply, and the later would
            // erase the earlier.
            int index = -1;
            for (size_t i = 0; i < _targets.size(); ++i)
                if (_targets[i].transform.Get() == t) index = int(i);
            if (index < 0) {
                Target target;
                target.transform = Ref<Transform>(t);
                target.restPosition = t->localPosition();
                target.restRotation = t->localRotation();
                target.restScale = t->localScale();
                target.group = Ref<CanvasGroup>(t->gameObject()->GetComponent<CanvasGroup>());
                target.graphic = Ref<UI::Graphic>(t->gameObject()->GetComponent<UI::Graphic>());
                target.restAlpha =
                    target.group ? target.group->alpha : (target.graphic ? target.graphic->color.a : 1.0f);
                _targets.push_back(target);
                index = int(_targets.size()) - 1;
            }
            // One fading track in any state marks the target, so states without a fade write its
            // rest alpha back.
            if (track.parsedKind == TrackKind::Fade) _targets[size_t(index)].fades = true;
            ids.push_back(index);
        }
    }
    // Runs parallel to the parameters, because conditions look values up by parameterIndex.
    // Setting a controller thus resets every bool to its starting value.
    _values.clear();
    for (auto& p : _controller->parameters)
        _values.push_back(p.value);
    _from.assign(_targets.size(), PoseDelta{});
    int first = _controller->defaultState.empty() ? 0 : _controller->StateIndex(_controller->defaultState);
    Enter(first, 0);
    return true;
}

void Animator::ReportUnknown(const std::string& name) const {
    if (std::find(_reported.begin(), _reported.end(), name) != _reported.end()) return;
    _reported.push_back(name);
    Log::Warning(TAG, "no parameter \"" + name + "\"", Path());
}

// Without a controller every name is unknown, so a value set that early is reported and lost.
void Animator::SetBool(const std::string& name, bool value) {
    int i = _controller ? _controller->ParameterIndex(name) : -1;
    if (i < 0) return ReportUnknown(name);
    _values[size_t(i)] = value;
}

bool Animator::GetBool(const std::string& name) const {
    int i = _controller ? _controller->ParameterIndex(name) : -1;
    if (i < 0) {
        ReportUnknown(name);
        return false;
    }
    return _values[size_t(i)];
}

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    return _controller && _state >= 0 ? _controller->states[size_t(_state)].name : none;
}

// The clip restarts from 0, and _entered makes the next Step count events at time 0. A blend of 0
// keeps IsInTransition false, so the state shows at full strength at once.
void Animator::Enter(int state, float blend) {
    // The blend starts from the pose on screen now, so an interrupted blend does not jump.
    _from = _pose.size() == _targets.size() ? _pose : std::vector<PoseDelta>(_targets.size());
    _state = state;
    _stateTime = 0;
    _entered = true;
    _blendElapsed = 0;
    _blendDuration = blend;
}

void Animator::Update() {
    Step(Time::deltaTime * speed);
}

void Animator::Step(float dt) {
    if (!_controller || _state < 0) return;
    // The clock then holds, yet transitions are still tested and the pose is still written.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (auto& t : _controller->transitions) {
        // Skipping transitions into the current state keeps an any-state one from restarting it
        // each frame while its conditions hold.
        if (t.toIndex == _state || (t.fromIndex >= 0 && t.fromIndex != _state)) continue;
        bool holds = true;
        for (auto& c : t.conditions)
            holds = holds && _values[size_t(c.parameterIndex)] == c.value;
        if (holds) {
            Enter(t.toIndex, t.duration);
            break;
        }
    }
    const AnimationClip& clip = _controller->states[size_t(_state)].clip;
    float before = _entered ? -1.0f : _stateTime;
    _entered = false;
    float after = _stateTime + dt;
    bool wrapped = false;
    if (clip.loop) {
        if (after >= clip.length) {
            // The overshoot carries into the next loop: length 1, time 0.95 and dt 0.1 give 1.05,
            // which becomes 0.05.
            after = std::fmod(after, clip.length);
            wrapped = true;
        }
    } else {
        // Once the clock sticks at length, later steps cover an empty span, so an event at the
        // very end fires once.
        after = std::min(after, clip.length);
    }
    _stateTime = after;
    _blendElapsed += dt;

    Evaluate(_live);
    if (IsInTransition()) {
        // IsInTransition guarantees a positive duration and a result below 1. With a duration of
        // 0.2, a first step of 0.05 gives 0.25.
        float w = _blendElapsed / _blendDuration;
        _pose.resize(_targets.size());
        for (size_t i = 0; i < _targets.size(); ++i)
            _pose[i] = Lerp(_from[i], _live[i], w, _targets[i].restAlpha);
    } else {
        _pose = _live;
    }
    Apply(_pose);
    SendEvents(clip, before, after, wrapped);
}

// Tracks on one target add up in the same delta; a track whose child was not found has id -1 and
// is passed over.
void Animator::Evaluate(std::vector<PoseDelta>& out) const {
    out.assign(_targets.size(), PoseDelta{});
    const AnimationClip& clip = _controller->states[size_t(_state)].clip;
    const auto& ids = _trackTargets[size_t(_state)];
    for (size_t i = 0; i < clip.tracks.size(); ++i)
        if (ids[i] >= 0) ApplyTrack(clip.tracks[i], clip.length, _stateTime, out[size_t(ids[i])]);
}

// Writes rest combined with the delta instead of adding to the current value, so nothing drifts
// from frame to frame, and a default PoseDelta puts a target back at rest.
void Animator::Apply(const std::vector<PoseDelta>& pose) {
    for (size_t i = 0; i < _targets.size() && i < pose.size(); ++i) {
        Target& t = _targets[i];
        Transform* tr = t.transform.Get();
        if (!tr) continue;
        const PoseDelta& d = pose[i];
        tr->SetLocalPosition(t.restPosition + d.position);
        tr->SetLocalRotation(t.restRotation * Quaternion::Euler(d.euler));
        tr->SetLocalScale({t.restScale.x * d.scale.x, t.restScale.y * d.scale.y, t.restScale.z * d.scale.z});
        if (!t.fades) continue;
        float a = d.alpha >= 0 ? std::clamp(d.alpha, 0.0f, 1.0f) : t.restAlpha;
        if (CanvasGroup* g = t.group.Get())
            g->alpha = a;
        else if (UI::Graphic* gr = t.graphic.Get())
            gr->color.a = a;
    }
}

void Animator::SendEvents(const AnimationClip& clip, float from, float to, bool wrapped) {
    if (clip.events.empty()) return;
    // Events between from (exclusive; -1 on entry, so time 0 counts) and to (inclusive), across one wrap.
    auto fire = [&](float lo, float hi) {
        for (const AnimationEvent& e : clip.events) {
            if (!(e.time > lo && e.time <= hi)) continue;
            if (AnimationEvents::Send(*gameObject(), e.function) == 0)
                Log::Error(TAG,
                           "event \"" + e.function + "\" at " + std::to_string(e.time) + " s has no receiver",
                           Path());
        }
    };
    // With length 1, a step from 0.95 to 0.05 first sends events after 0.95 up to 1, then those
    // from 0 up to 0.05.
    if (wrapped) {
        fire(from, clip.length);
        fire(-1.0f, to);
    } else {
        fire(from, to);
    }
}

} // namespace kw
