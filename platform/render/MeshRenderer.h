#pragma once
// Draws a shared mesh with a material at its object's transform; the mesh is named ("Box", "Popcorn"...).
#include "platform/engine/Component.h"
#include "platform/render/Material.h"

#include <string>
#include <vector>

namespace kw {

class MeshRenderer : public Component {
  public:
    MeshRenderer();
    ~MeshRenderer() override;
    const char* TypeName() const override { return "MeshRenderer"; }

    // A built-in mesh: Box, Sphere, Cylinder, Capsule, Plane, Quad, Popcorn, Gem, Coin, Ball, and each
    // piece's pressed look (Popcorn_Pressed, Gem_Pressed, Coin_Pressed, Ball_Pressed).
    std::string mesh = "Box";
    Color color = Color::White();
    bool lit = true;
    bool transparent = false;
    Color emission = Color::Black();
    // The sun's highlight, 0 to 1 each (specular may go higher for a glint). Negative: the mesh's own,
    // so pieces shine, glass glints and machine boards stay matt without every document saying so.
    float specular = -1;
    float glossiness = -1;

    Material material() const;
    void SetColor(Color c) { color = c; }

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<MeshRenderer*>& All();

  private:
    size_t _slot = 0;
};

} // namespace kw
