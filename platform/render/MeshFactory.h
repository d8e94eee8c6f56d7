#pragma once
// Builds the primitive meshes (unit sizes) and the procedural piece meshes dropped into the machine.
#include "platform/render/MeshData.h"

#include <cstdint>
#include <string>

namespace kw {

class MeshFactory {
  public:
    // Side 1, centred; one flat face of four vertices per side.
    static MeshData Box();
    // Diameter 1; longitude x latitude segments.
    static MeshData Sphere(int longitude = 24, int latitude = 16);
    // Height 2 along y, diameter 1, flat caps.
    static MeshData Cylinder(int segments = 24);
    // Height 2 along y including the round ends, diameter 1.
    static MeshData Capsule(int segments = 24, int capRings = 8);
    // 10 x 10 on XZ facing +y, 10 x 10 cells.
    static MeshData Plane();
    // 1 x 1 on XY facing -z (towards a default camera behind it).
    static MeshData Quad();

    // Piece meshes, each about PIECE_SIZE across.
    static constexpr float PIECE_SIZE = 0.3f;
    // A lumpy cluster of merged blobs with cream-to-kernel vertex colours; the same seed gives the same mesh.
    static MeshData Popcorn(uint32_t seed);
    // A low-poly brilliant cut, flat shaded: table, crown, girdle, pavilion, culet.
    static MeshData Gem(int facets = 8);
    // A short cylinder with bevelled rims and a recessed face, lying flat (axis y).
    static MeshData Coin(int segments = 32);
    // A smooth sphere.
    static MeshData Ball();
    // A piece after the press: piece squashed by squash per axis (normals follow the new shape).
    static MeshData Pressed(MeshData piece, Vector3 squash);
    // The pressed look of a piece mesh by name ("Popcorn", "Gem", "Coin", "Ball"); false for another name.
    static bool PressedPiece(const std::string& piece, MeshData& out);
};

} // namespace kw
