/*
 * Checks, measures, thins and joins triangle meshes held as parallel vertex streams plus an index
 * list. Validation reports the first problem it meets; the normal and volume calculations look up
 * positions by index unchecked, so an unverified mesh has to pass it first. Appending pads the
 * optional streams so that each stays empty or matches the positions. Point thinning welds
 * near-duplicates on a fine grid before it searches for extremes.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace kw {

std::string MeshData::Validate() const {
    const size_t n = positions.size();
    if (n == 0) return "mesh has no vertices";
    if (indices.empty()) return "mesh has no indices";
    if (indices.size() % 3 != 0)
        return "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    if (!normals.empty() && normals.size() != n)
        return std::to_string(normals.size()) + " normals for " + std::to_string(n) + " vertices";
    if (!uvs.empty() && uvs.size() != n)
        return std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " vertices";
    if (!colors.empty() && colors.size() != n)
        return std::to_string(colors.size()) + " colors for " + std::to_string(n) + " vertices";
    // With n vertices the last usable index is n - 1, so an index equal to n is already refused.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n)
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past the " +
                   std::to_string(n) + " vertices";
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p = positions[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "position " + std::to_string(i) + " is not finite";
    }
    return {};
}

void MeshData::Bounds(Vector3& min, Vector3& max) const {
    if (positions.empty()) {
        min = max = Vector3::Zero();
        return;
    }
    // Starting from a real vertex, not zero, keeps the origin out of the box of a mesh that lies
    // away from it.
    min = max = positions[0];
    for (const Vector3& p : positions)
        for (int a = 0; a < 3; ++a) {
            min[a] = std::min(min[a], p[a]);
            max[a] = std::max(max[a], p[a]);
        }
}

namespace {

struct QuantizedKey {
    int64_t x, y, z;
    bool operator==(const QuantizedKey&) const = default;
};
// Colliding hashes only cost time, since equality still compares all three cells.
struct QuantizedKeyHash {
    size_t operator()(const QuantizedKey& k) const noexcept {
        return static_cast<size_t>(k.x * 73856093 ^ k.y * 19349663 ^ k.z * 83492791);
    }
};

// Vertices closer than this count as one point; meshes repeat positions along seams and flat faces.
constexpr float WELD = 1e-5f;

// Rounds to the nearest grid cell: 0.000008 and 0.000012 both land in cell 1. Points on opposite
// sides of a cell boundary stay distinct.
QuantizedKey Quantize(Vector3 p) {
    return {std::llround(p.x / WELD), std::llround(p.y / WELD), std::llround(p.z / WELD)};
}

// Keeps the first position met in each cell, unrounded and in input order.
std::vector<Vector3> UniquePositions(const std::vector<Vector3>& positions) {
    std::unordered_set<QuantizedKey, QuantizedKeyHash> seen;
    std::vector<Vector3> out;
    for (const Vector3& p : positions)
        if (seen.insert(Quantize(p)).second) out.push_back(p);
    return out;
}

} // namespace

std::vector<Vector3> MeshData::ConvexPoints(size_t maxPoints) const {
    std::vector<Vector3> unique = UniquePositions(positions);
    if (maxPoints == 0 || unique.size() <= maxPoints) return unique;

    // Axis directions keep the bounds exact; a golden-angle spiral covers the rest evenly.
    std::vector<Vector3> dirs = {Vector3::Right(), Vector3::Left(),    Vector3::Up(),
                                 Vector3::Down(),  Vector3::Forward(), Vector3::Back()};
    // The test stops the unsigned subtraction from wrapping: a limit of 4 gives 0 spiral
    // directions, and the resize below then keeps the first four axes.
    const size_t spiral = maxPoints > dirs.size() ? maxPoints - dirs.size() : 0;
    for (size_t i = 0; i < spiral; ++i) {
        // Heights sit mid-band, and bands of equal height cover equal areas of a sphere: four
        // directions get y = 0.75, 0.25, -0.25 and -0.75.
        float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(spiral);
        float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        float phi = static_cast<float>(i) * 2.39996323f;
        dirs.push_back({r * std::cos(phi), y, r * std::sin(phi)});
    }
    dirs.resize(std::min(dirs.size(), maxPoints));

    std::vector<Vector3> out;
    std::unordered_set<QuantizedKey, QuantizedKeyHash> chosen;
    for (Vector3 d : dirs) {
        // The early return leaves at least two points here, so the first exists. On a tie the
        // earlier point stays.
        const Vector3* best = &unique[0];
        float bestDot = -std::numeric_limits<float>::infinity();
        for (const Vector3& p : unique) {
            float s = Vector3::Dot(p, d);
            if (s > bestDot) {
                bestDot = s;
                best = &p;
            }
        }
        // Several directions can pick the same corner, so the result may hold fewer points than
        // the limit.
        if (chosen.insert(Quantize(*best)).second) out.push_back(*best);
    }
    return out;
}

void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vector3::Zero());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Unnormalized cross product weights each face by its area.
        Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals)
        n = n.Normalized();
}

void MeshData::Append(const MeshData& other, const Matrix4x4& transform) {
    const size_t base = positions.size();
    const size_t added = other.positions.size();
    // Pads this mesh's stream to the old vertex count, then adds the other's values or defaults.
    // Joining 4 vertices without uvs to 3 with them gives four zeros, then the three copied.
    auto fill = [&](auto& mine, const auto& theirs, auto def, auto convert) {
        if (mine.empty() && theirs.empty()) return;
        mine.resize(base, def);
        if (theirs.empty())
            mine.resize(base + added, def);
        else
            for (const auto& v : theirs)
                mine.push_back(convert(v));
    };
    for (const Vector3& p : other.positions)
        positions.push_back(transform.MultiplyPoint(p));
    // Normals go through the inverse transpose so non-uniform scale keeps them perpendicular.
    Matrix4x4 normalMatrix = transform.Inverse();
    fill(normals, other.normals, Vector3::Up(), [&](Vector3 n) {
        // Summing over the first index applies the transpose without building it. Doubling x turns
        // a normal along (1, 1, 0) into (0.5, 1, 0) before normalizing.
        Vector3 r{normalMatrix.At(0, 0) * n.x + normalMatrix.At(1, 0) * n.y + normalMatrix.At(2, 0) * n.z,
                  normalMatrix.At(0, 1) * n.x + normalMatrix.At(1, 1) * n.y + normalMatrix.At(2, 1) * n.z,
                  normalMatrix.At(0, 2) * n.x + normalMatrix.At(1, 2) * n.y + normalMatrix.At(2, 2) * n.z};
        return r.Normalized();
    });
    fill(uvs, other.uvs, Vector2::Zero(), [](Vector2 v) { return v; });
    fill(colors, other.colors, Color::White(), [](Color c) { return c; });
    // The other mesh's vertices now start at base: with 4 vertices already here, its index 0
    // becomes 4.
    for (uint32_t i : other.indices)
        indices.push_back(static_cast<uint32_t>(base + i));
}

// Each triangle forms a tetrahedron with the origin, and the triple product is six times its
// signed volume: the unit points on x, y and z give 1, so 1/6. In a closed mesh the parts outside
// cancel, wherever the origin lies.
float MeshData::SignedVolume() const {
    double v = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vector3& a = positions[indices[t]];
        const Vector3& b = positions[indices[t + 1]];
        const Vector3& c = positions[indices[t + 2]];
        v += Vector3::Dot(a, Vector3::Cross(b, c));
    }
    return static_cast<float>(v / 6.0);
}

} // namespace kw
