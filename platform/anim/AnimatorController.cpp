/*
 * Maps controller documents onto structs and checks that they can be played. The Describe methods
 * tie field names to members; Check then validates the whole and turns names into indices through
 * StateIndex and ParameterIndex. It must succeed before an animator steps the controller, because
 * stepping reads the indices alone.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <set>

namespace kw {

void AnimatorParameter::Describe(RecordFields<AnimatorParameter>& f) {
    f.Field("name", &AnimatorParameter::name).Field("value", &AnimatorParameter::value);
}
void AnimatorState::Describe(RecordFields<AnimatorState>& f) {
    f.Field("name", &AnimatorState::name).Field("clip", &AnimatorState::clip);
}
void AnimatorCondition::Describe(RecordFields<AnimatorCondition>& f) {
    f.Field("parameter", &AnimatorCondition::parameter).Field("value", &AnimatorCondition::value);
}
// fromIndex and toIndex are not document fields, since Check derives them from the names.
void AnimatorTransition::Describe(RecordFields<AnimatorTransition>& f) {
    f.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("duration", &AnimatorTransition::duration);
}
void AnimatorController::Describe(RecordFields<AnimatorController>& f) {
    f.Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions);
}

// The first match counts; Check refuses duplicate names, so in a checked controller it is the only
// one.
int AnimatorController::StateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

int AnimatorController::ParameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

// Stops at the first problem. Clips are parsed as the loop reaches them, but the indices are
// written only once everything has passed.
std::string AnimatorController::Check() {
    if (states.empty()) return "no states";
    if (states.size() > 64 || parameters.size() > 64 || transitions.size() > 256)
        return "more than 64 states or parameters, or 256 transitions";
    std::set<std::string> names;
    for (auto& s : states) {
        if (!names.insert(s.name).second) return "two states named \"" + s.name + "\"";
        if (std::string e = s.clip.Check(); !e.empty()) return "state \"" + s.name + "\": " + e;
    }
    // Cleared because a state and a parameter may share a name.
    names.clear();
    for (auto& p : parameters)
        if (!names.insert(p.name).second) return "two parameters named \"" + p.name + "\"";
    if (!defaultState.empty() && StateIndex(defaultState) < 0)
        return "no default state \"" + defaultState + "\"";
    for (size_t i = 0; i < transitions.size(); ++i) {
        auto& t = transitions[i];
        std::string where = "transition " + std::to_string(i) + " (" + t.from + " to " + t.to + ")";
        if (t.from != "*" && StateIndex(t.from) < 0) return where + ": no state \"" + t.from + "\"";
        if (StateIndex(t.to) < 0) return where + ": no state \"" + t.to + "\"";
        // NaN would slip through both comparisons, hence the finite test. 0 is allowed and means a
        // cut without a blend.
        if (!std::isfinite(t.duration) || t.duration < 0 || t.duration > 60)
            return where + ": duration must be between 0 and 60 seconds";
        for (auto& c : t.conditions)
            if (ParameterIndex(c.parameter) < 0) return where + ": no parameter \"" + c.parameter + "\"";
    }
    // A fromIndex of -1 can only mean any state here, because the loop above refused unknown
    // names.
    for (auto& t : transitions) {
        t.fromIndex = t.from == "*" ? -1 : StateIndex(t.from);
        t.toIndex = StateIndex(t.to);
        for (auto& c : t.conditions)
            c.parameterIndex = ParameterIndex(c.parameter);
    }
    return {};
}

} // namespace kw
