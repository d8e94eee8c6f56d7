#pragma once
// A polyline in world space (or in its object's space), drawn as a ribbon.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace kw {

class LineRenderer : public Component {
  public:
    const char* TypeName() const override { return "LineRenderer"; }
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    float width = 0.05f;
    Color color = Color::White();
    void SetPosition(int index, Vector3 p);
    int positionCount() const { return int(positions.size()); }
    void SetPositionCount(int n) { positions.resize(size_t(n < 0 ? 0 : n)); }
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<LineRenderer*>& All();
};

} // namespace kw
