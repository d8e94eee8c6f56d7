#pragma once
// Swaps the mesh of every piece that enters it; material and state stay.
#include "platform/engine/Component.h"

#include <string>

namespace game {

class MeshChanger : public kw::Component {
  public:
    std::string Change_Mesh;

    const char* TypeName() const override { return "MeshChanger"; }

    void OnTriggerEnter(kw::Collider* other) override;
};

} // namespace game
