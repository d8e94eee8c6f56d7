#pragma once
// Base of the capsule and cylinder colliders: a radius, a height and the local axis they stand along.
#include "platform/physics/Collider.h"

namespace kw {

class RoundCollider : public Collider {
  public:
    float radius() const { return _radius; }
    void SetRadius(float radius) {
        _radius = radius;
        ShapeChanged();
    }
    float height() const { return _height; }
    void SetHeight(float height) {
        _height = height;
        ShapeChanged();
    }
    // 0, 1, 2 for the x, y or z axis.
    int direction() const { return _direction; }
    void SetDirection(int direction) {
        _direction = direction;
        ShapeChanged();
    }

  private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

} // namespace kw
