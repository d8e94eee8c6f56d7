#pragma once
// Reads, interpolates and writes the one value a tween animates. Stored is what gets interpolated:
// the value itself, or Euler degrees for a rotation that turns the shortest way per axis.
#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/tween/LoopType.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace kw {

template <class Value, class Stored = Value> class TweenTrack {
  public:
    using Getter = std::function<Value()>;
    using Setter = std::function<void(Value)>;

    static constexpr bool IS_SLERP = std::is_same_v<Stored, Quaternion>;
    static constexpr bool IS_EULER = std::is_same_v<Value, Quaternion> && std::is_same_v<Stored, Vector3>;

    TweenTrack(Getter getter, Setter setter, Stored end)
        : _getter(std::move(getter)), _setter(std::move(setter)), _target(end) {}

    static bool IsFinite(Stored v) {
        if constexpr (std::is_same_v<Stored, float>) {
            return std::isfinite(v);
        } else if constexpr (std::is_same_v<Stored, Vector2>) {
            return std::isfinite(v.x) && std::isfinite(v.y);
        } else if constexpr (std::is_same_v<Stored, Vector3>) {
            return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        } else if constexpr (std::is_same_v<Stored, Color>) {
            return std::isfinite(v.r) && std::isfinite(v.g) && std::isfinite(v.b) && std::isfinite(v.a);
        } else {
            return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
        }
    }

    // Reads the start value; a relative end value is an offset from it.
    void Capture(bool relative) {
        Value now = _getter();
        if constexpr (IS_EULER) {
            _start = now.EulerAngles();
            if (relative) {
                _change = _target;
                _end = _start + _change;
            } else {
                _change = {Mathf::DeltaAngle(_start.x, _target.x), Mathf::DeltaAngle(_start.y, _target.y),
                           Mathf::DeltaAngle(_start.z, _target.z)};
                _end = _target;
            }
        } else if constexpr (IS_SLERP) {
            _start = now;
            _end = relative ? (_start * _target).Normalized() : _target;
            _change = (_start.Inverse() * _end).Normalized();
        } else {
            _start = now;
            _end = relative ? _start + _target : _target;
            _change = _end - _start;
        }
    }

    // progress is the eased 0..1 position inside loop `loop`; Incremental loops stack the change.
    void Apply(std::int64_t loop, float progress, LoopType loopType) {
        std::int64_t base = loopType == LoopType::Incremental ? loop : 0;
        Stored v;
        if (progress == 0.0f) {
            v = Base(base);
        } else if (progress == 1.0f) {
            v = Base(base + 1);
        } else if constexpr (IS_SLERP) {
            // Slerp cannot overshoot, so Back and Elastic flatten at the ends for this mode.
            v = Quaternion::Slerp(Base(base), Base(base + 1), progress);
        } else {
            v = Base(base) + _change * progress;
        }
        if constexpr (IS_EULER) {
            _setter(Quaternion::Euler(v));
        } else {
            _setter(v);
        }
    }

  private:
    // The value at the start of loop n: exact start and end for n = 0 and 1 so endings are exact.
    Stored Base(std::int64_t n) const {
        if (n == 0) return _start;
        if (n == 1) return _end;
        if constexpr (IS_SLERP) {
            return (_start * Power(_change, static_cast<double>(n))).Normalized();
        } else {
            return _start + _change * static_cast<float>(n);
        }
    }

    static Quaternion Power(Quaternion q, double n) {
        float w = Mathf::Clamp(q.w, -1.0f, 1.0f);
        float half = std::acos(w);
        float s = std::sin(half);
        if (std::fabs(s) < 1e-6f) return Quaternion::Identity();
        Vector3 axis{q.x / s, q.y / s, q.z / s};
        double degrees = std::fmod(2.0 * half * Mathf::RAD2DEG * n, 720.0);
        return Quaternion::AngleAxis(static_cast<float>(degrees), axis);
    }

    Getter _getter;
    Setter _setter;
    Stored _target;
    Stored _start{};
    Stored _end{};
    Stored _change{};
};

} // namespace kw
