#pragma once
// One pooled piece's own state: what it pays (its PopcornState), its plain and gold looks, and the spawner
// that made it. Everything that happens to a piece is done to it by the spawner and the machine parts.
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <string>

namespace kw {
class MeshRenderer;
}

namespace game {

class Spawner;

class Popcorn : public kw::Component {
  public:
    enum class State : std::int32_t { Type0 = 0, Type1 = 1, Type2 = 2, Type3 = 3 };

    State PopcornState = State::Type0;
    // The template's own looks; the spawner falls back to them where its scene gives no materials.
    kw::Color Plain_Mat = kw::Color::White();
    kw::Color Gold_Mat{1.0f, 0.78f, 0.2f};

    // The spawner that made and owns this piece; set when it is pooled, so goals and the floor can
    // credit that spawner's counters.
    kw::Ref<Spawner> _owner;

    const char* TypeName() const override { return "Popcorn"; }

    // The scale the piece was made with (its template's); what the press gives back to a piece leaving it.
    void Awake() override;
    kw::Vector3 RestScale() const { return _restScale; }

    // The piece's look lives on its mesh renderer; without one these read empty and change nothing.
    kw::MeshRenderer* Renderer() const;
    kw::Color Mat() const;
    void SetMat(kw::Color mat);
    std::string Mesh() const;
    void SetMesh(const std::string& mesh);

  private:
    kw::Vector3 _restScale{1, 1, 1};
};

} // namespace game
