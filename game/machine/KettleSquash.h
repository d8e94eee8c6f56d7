#pragma once
// The kettle's squash: each frame in which its spawner released pieces, the object it sits on squashes
// flat and springs back to the scale it had when it woke. A new burst restarts the squash from that rest
// scale, so overlapping bursts never drift the kettle's size.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace game {

class Spawner;

class KettleSquash : public kw::Component {
  public:
    // Scale factors at the bottom of the squash, per axis: wider and lower.
    kw::Vector3 Squash{1.14f, 0.8f, 1.14f};
    float Down_Time = 0.07f; // into the squash
    float Up_Time = 0.28f;   // back to rest, with a little overshoot
    // The spawner whose bursts squash the kettle; empty: the spawner of the stage this kettle is part of.
    kw::Ref<Spawner> _spawner;

    const char* TypeName() const override { return "KettleSquash"; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Starts one squash from the rest scale, ending any squash under way.
    void Play();
    kw::Vector3 RestScale() const { return _rest; }

  private:
    void Settle();
    kw::Vector3 _rest{1, 1, 1};
    long long _seenReleased = 0;
    bool _reported = false;
};

} // namespace game
