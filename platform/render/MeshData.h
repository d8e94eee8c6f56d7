#pragma once
// Triangle mesh in CPU memory: vertex streams plus indices, with the checks and queries a renderer and
// physics need.
#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kw {

// Front faces wind clockwise seen from outside, so Cross(b - a, c - a) points out of the surface.
struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // empty or one per position
    std::vector<Vector2> uvs;      // empty or one per position; v = 0 at the bottom of the texture
    std::vector<Color> colors;     // empty or one per position
    std::vector<uint32_t> indices; // three per triangle

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }

    // Empty when the mesh can be drawn; otherwise says what is wrong.
    std::string Validate() const;

    // Smallest box holding every position; both zero for an empty mesh.
    void Bounds(Vector3& min, Vector3& max) const;

    // Distinct positions for a convex hull. With maxPoints > 0, keeps only the extreme points along
    // that many spread directions (the six axis directions first), so hull builders get a small set
    // that still spans the full bounds.
    std::vector<Vector3> ConvexPoints(size_t maxPoints = 0) const;

    // Area-weighted smooth normals; vertices at the same position are not merged.
    void RecalculateNormals();

    // Adds other's triangles, transformed; streams that one side lacks are filled with defaults.
    void Append(const MeshData& other, const Matrix4x4& transform = Matrix4x4::Identity());

    // Sum of signed tetrahedron volumes: positive for a closed mesh whose faces point outward.
    float SignedVolume() const;
};

} // namespace kw
