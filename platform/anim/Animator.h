#pragma once
// Plays the states of a controller on its object and the object's children: named bool parameters choose
// the state, a change of state blends in over the transition's duration, and clip events call methods of
// the object's components (AnimationEvents).
//
// Each frame, in the animator's Update: transitions are checked, the state's time advances on game time,
// the pose is written to every transform the controller animates (relative to the rest pose each had when
// the controller was set), then the events passed in this step are sent.
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

class CanvasGroup;
namespace UI {
class Graphic;
}

class Animator : public Component {
  public:
    const char* TypeName() const override { return "Animator"; }
    // Resource path of an AnimatorController document ("Anim/Walker"); read when the animator awakes.
    std::string controller;
    float speed = 1.0f;

    // Takes a controller made in code (or loaded); false, and an error naming the animator, when it
    // cannot run. Captures the rest pose of every target.
    bool SetController(std::shared_ptr<const AnimatorController> c, const std::string& source = "code");
    const AnimatorController* Controller() const { return _controller.get(); }

    // Unknown names are reported once per name and otherwise ignored (GetBool answers false).
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;

    // The state playing (or blending in), its time in seconds, and whether a blend is under way.
    const std::string& CurrentStateName() const;
    float StateTime() const { return _stateTime; }
    bool IsInTransition() const { return _blendDuration > 0 && _blendElapsed < _blendDuration; }

    // Advances by dt game seconds; Update calls it with the frame's time.
    void Step(float dt);

    void Awake() override;
    void Update() override;

  private:
    struct Target {
        Ref<Transform> transform;
        Vector3 restPosition, restScale;
        Quaternion restRotation;
        Ref<CanvasGroup> group;
        Ref<UI::Graphic> graphic;
        float restAlpha = 1;
        bool fades = false;
    };
    void Enter(int state, float blend);
    void Evaluate(std::vector<PoseDelta>& out) const;
    void Apply(const std::vector<PoseDelta>& pose);
    void SendEvents(const AnimationClip& clip, float from, float to, bool wrapped);
    void ReportUnknown(const std::string& name) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<Target> _targets;
    std::vector<std::vector<int>> _trackTargets; // per state, per track: index into _targets (-1: none)
    std::vector<bool> _values;
    int _state = -1;
    float _stateTime = 0;
    bool _entered = false; // the state's first step fires its events at time 0
    std::vector<PoseDelta> _from, _live, _pose;
    float _blendElapsed = 0, _blendDuration = 0;
    mutable std::vector<std::string> _reported;
};

} // namespace kw
