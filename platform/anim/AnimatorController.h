#pragma once
// The states an animator moves between, the bool parameters that choose them, and the transitions.
// A settings document: {"type": "AnimatorController", "parameters": [...], "states": [...], ...}.
#include "platform/anim/AnimationClip.h"

#include <string>
#include <vector>

namespace kw {

struct AnimatorParameter {
    std::string name;
    bool value = false; // the value an animator starts with
    static void Describe(RecordFields<AnimatorParameter>& f);
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    static void Describe(RecordFields<AnimatorState>& f);
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
    int parameterIndex = -1; // set by Check, so a frame compares no names
    static void Describe(RecordFields<AnimatorCondition>& f);
};

// Taken when every condition holds; "*" as `from` leaves any state. Checked in order, first match wins.
struct AnimatorTransition {
    std::string from = "*";
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float duration = 0.2f; // seconds over which the new state blends in
    // Set by Check: the states' indices (-1 for any state as `from`), so a frame compares no names.
    int fromIndex = -1, toIndex = -1;
    static void Describe(RecordFields<AnimatorTransition>& f);
};

struct AnimatorController {
    static constexpr const char* SETTINGS_TYPE = "AnimatorController";
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState; // empty: the first state
    std::vector<AnimatorTransition> transitions;
    static void Describe(RecordFields<AnimatorController>& f);

    // Empty when the controller can run; otherwise what is wrong, naming the state or transition.
    // Parses the clips' track kinds and resolves the names of the transitions and their conditions.
    std::string Check();
    int StateIndex(const std::string& name) const;
    int ParameterIndex(const std::string& name) const;
};

} // namespace kw
