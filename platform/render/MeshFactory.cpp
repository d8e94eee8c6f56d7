#include "platform/render/MeshFactory.h"

#include "platform/engine/Mathf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace kw {

namespace {

void AddFace(MeshData& m, Vector3 center, Vector3 normal, Vector3 up, float halfSize) {
    // right = normal x up makes Cross(up, right) == normal, the outward winding.
    Vector3 right = Vector3::Cross(normal, up);
    Vector3 u = right * halfSize, v = up * halfSize;
    auto base = static_cast<uint32_t>(m.positions.size());
    const Vector3 corners[4] = {center - u - v, center - u + v, center + u - v, center + u + v};
    const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uv[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
        m.indices.push_back(base + i);
}

// A point of a surface of revolution: radius and height, and the normal in the (radius, height) plane.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Sweeps profiles around y. Each section is a strip of its own (hard edges between sections). A profile
// running outward over the top, down the side and inward under the bottom faces outward.
void Lathe(MeshData& m, const std::vector<std::vector<ProfilePoint>>& sections, int segments) {
    float total = 0;
    for (const auto& s : sections)
        for (size_t j = 1; j < s.size(); ++j)
            total += std::hypot(s[j].r - s[j - 1].r, s[j].y - s[j - 1].y);
    float run = 0;
    for (const auto& s : sections) {
        auto base = static_cast<uint32_t>(m.positions.size());
        const auto rows = static_cast<uint32_t>(s.size());
        const auto cols = static_cast<uint32_t>(segments + 1);
        for (size_t j = 0; j < s.size(); ++j) {
            if (j > 0) run += std::hypot(s[j].r - s[j - 1].r, s[j].y - s[j - 1].y);
            for (uint32_t i = 0; i < cols; ++i) {
                float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
                float c = std::cos(a), sn = std::sin(a);
                m.positions.push_back({s[j].r * c, s[j].y, s[j].r * sn});
                m.normals.push_back(Vector3{s[j].nr * c, s[j].ny, s[j].nr * sn}.Normalized());
                m.uvs.push_back({static_cast<float>(i) / static_cast<float>(segments), 1 - run / total});
            }
        }
        for (uint32_t j = 0; j + 1 < rows; ++j) {
            // A row on the axis is a single point: drop the triangles that would have no area.
            bool topPole = s[j].r == 0, bottomPole = s[j + 1].r == 0;
            for (uint32_t i = 0; i < cols - 1; ++i) {
                uint32_t a = base + j * cols + i, b = a + 1, c = a + cols, d = c + 1;
                if (!topPole) m.indices.insert(m.indices.end(), {a, b, c});
                if (!bottomPole) m.indices.insert(m.indices.end(), {b, d, c});
            }
        }
    }
}

std::vector<ProfilePoint> Arc(float cy, float radius, float fromDeg, float toDeg, int steps) {
    // Angle measured from +y towards +r; 0 is the top pole.
    std::vector<ProfilePoint> out;
    for (int k = 0; k <= steps; ++k) {
        float a = Mathf::LerpUnclamped(fromDeg, toDeg, static_cast<float>(k) / static_cast<float>(steps)) *
                  Mathf::DEG2RAD;
        float nr = std::sin(a), ny = std::cos(a);
        if (std::fabs(nr) < 1e-6f) nr = 0;
        out.push_back({radius * nr, cy + radius * ny, nr, ny});
    }
    return out;
}

// Flat triangle with its own three vertices, wound to face away from center (the solid is convex).
void AddFlatTriangle(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 center) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (Vector3::Dot(n, (a + b + c) / 3.0f - center) < 0) {
        std::swap(b, c);
        n = -n;
    }
    n = n.Normalized();
    auto base = static_cast<uint32_t>(m.positions.size());
    for (Vector3 p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back({p.x / MeshFactory::PIECE_SIZE + 0.5f, p.z / MeshFactory::PIECE_SIZE + 0.5f});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

void ScaleToSize(MeshData& m, float size) {
    Vector3 lo, hi;
    m.Bounds(lo, hi);
    Vector3 ext = hi - lo;
    float largest = std::max({ext.x, ext.y, ext.z});
    if (largest <= 0) return;
    Vector3 mid = (lo + hi) * 0.5f;
    float s = size / largest;
    for (Vector3& p : m.positions)
        p = (p - mid) * s;
}

// Small deterministic generator so a seed means the same popcorn on every platform.
class SplitMix {
  public:
    explicit SplitMix(uint64_t seed) : _state(seed) {}
    float Next01() {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

  private:
    uint64_t _state;
};

// Icosahedron subdivided `levels` times, vertices on the unit sphere, shared between triangles.
MeshData UnitIcosphere(int levels) {
    MeshData m;
    const float t = (1 + std::sqrt(5.0f)) / 2;
    for (Vector3 p : {Vector3{-1, t, 0},
                      {1, t, 0},
                      {-1, -t, 0},
                      {1, -t, 0},
                      {0, -1, t},
                      {0, 1, t},
                      {0, -1, -t},
                      {0, 1, -t},
                      {t, 0, -1},
                      {t, 0, 1},
                      {-t, 0, -1},
                      {-t, 0, 1}})
        m.positions.push_back(p.Normalized());
    const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                   {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& f : faces) {
        uint32_t a = f[0], b = f[1], c = f[2];
        Vector3 n = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (Vector3::Dot(n, m.positions[a]) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        auto mid = [&](uint32_t a, uint32_t b) {
            auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            auto i = static_cast<uint32_t>(m.positions.size());
            m.positions.push_back(((m.positions[a] + m.positions[b]) * 0.5f).Normalized());
            midpoints.emplace(key, i);
            return i;
        };
        std::vector<uint32_t> next;
        for (size_t k = 0; k < m.indices.size(); k += 3) {
            uint32_t a = m.indices[k], b = m.indices[k + 1], c = m.indices[k + 2];
            uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        m.indices = std::move(next);
    }
    return m;
}

// Smooth maximum: like max but rounds the crease where two blobs meet, by at most k / 4.
float SmoothMax(float a, float b, float k) {
    float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::max(a, b) + h * h * k * 0.25f;
}

} // namespace

MeshData MeshFactory::Box() {
    MeshData m;
    const Vector3 up = Vector3::Up(), fwd = Vector3::Forward();
    AddFace(m, {0.5f, 0, 0}, Vector3::Right(), up, 0.5f);
    AddFace(m, {-0.5f, 0, 0}, Vector3::Left(), up, 0.5f);
    AddFace(m, {0, 0, 0.5f}, Vector3::Forward(), up, 0.5f);
    AddFace(m, {0, 0, -0.5f}, Vector3::Back(), up, 0.5f);
    AddFace(m, {0, 0.5f, 0}, Vector3::Up(), fwd, 0.5f);
    AddFace(m, {0, -0.5f, 0}, Vector3::Down(), -fwd, 0.5f);
    return m;
}

MeshData MeshFactory::Sphere(int longitude, int latitude) {
    longitude = std::max(longitude, 3);
    latitude = std::max(latitude, 2);
    MeshData m;
    Lathe(m, {Arc(0, 0.5f, 0, 180, latitude)}, longitude);
    return m;
}

MeshData MeshFactory::Cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    Lathe(m,
          {{{0, 1, 0, 1}, {0.5f, 1, 0, 1}},
           {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}},
           {{0.5f, -1, 0, -1}, {0, -1, 0, -1}}},
          segments);
    return m;
}

MeshData MeshFactory::Capsule(int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    std::vector<ProfilePoint> profile = Arc(0.5f, 0.5f, 0, 90, capRings);
    std::vector<ProfilePoint> bottom = Arc(-0.5f, 0.5f, 90, 180, capRings);
    profile.insert(profile.end(), bottom.begin(), bottom.end());
    MeshData m;
    Lathe(m, {profile}, segments);
    return m;
}

MeshData MeshFactory::Plane() {
    MeshData m;
    const int cells = 10;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            m.positions.push_back({-5.0f + static_cast<float>(i), 0, -5.0f + static_cast<float>(j)});
            m.normals.push_back(Vector3::Up());
            m.uvs.push_back({static_cast<float>(i) / cells, static_cast<float>(j) / cells});
        }
    for (uint32_t j = 0; j < cells; ++j)
        for (uint32_t i = 0; i < cells; ++i) {
            uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

MeshData MeshFactory::Quad() {
    MeshData m;
    AddFace(m, Vector3::Zero(), Vector3::Back(), Vector3::Up(), 0.5f);
    return m;
}

MeshData MeshFactory::Popcorn(uint32_t seed) {
    SplitMix rng(0x5eedULL * (seed + 1));
    struct Blob {
        Vector3 center;
        float radius;
    };
    std::vector<Blob> blobs;
    const int count = 5 + static_cast<int>(rng.Next01() * 3); // 5..7
    for (int i = 0; i < count; ++i) {
        // Every blob contains the origin, so the union is star-shaped around it and a ray cast from the
        // centre meets its surface exactly once.
        float radius = rng.Range(0.06f, 0.095f);
        Vector3 dir{rng.Range(-1, 1), rng.Range(-0.8f, 0.8f), rng.Range(-1, 1)};
        blobs.push_back({dir.Normalized() * radius * rng.Range(0.55f, 0.85f), radius});
    }
    MeshData m = UnitIcosphere(3);
    std::vector<float> radii;
    float lo = 1e9f, hi = 0;
    for (Vector3& p : m.positions) {
        float r = 0;
        for (const Blob& b : blobs) {
            float dc = Vector3::Dot(p, b.center);
            float exit = dc + std::sqrt(dc * dc - b.center.SqrMagnitude() + b.radius * b.radius);
            r = r == 0 ? exit : SmoothMax(r, exit, 0.015f);
        }
        // A faint ripple keeps the blobs from looking like polished spheres.
        r *= 1 + 0.035f * std::sin(p.x * 23 + seed) * std::sin(p.y * 19) * std::sin(p.z * 29 + seed * 0.5f);
        p = p * r;
        radii.push_back(r);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    m.RecalculateNormals();
    // Crevices near the centre show the toasted kernel; the outer puffs are cream.
    const Color kernel{0.93f, 0.72f, 0.38f}, cream{1.0f, 0.97f, 0.86f};
    for (float r : radii) {
        float t = Mathf::Clamp01((r - lo) / std::max(hi - lo, 1e-6f) * 1.6f);
        m.colors.push_back(Color::LerpUnclamped(kernel, cream, t * t * (3 - 2 * t)));
    }
    ScaleToSize(m, PIECE_SIZE);
    return m;
}

MeshData MeshFactory::Gem(int facets) {
    facets = std::max(facets, 3);
    const float girdle = PIECE_SIZE / 2;
    struct Ring {
        float radius, y;
        bool halfStep; // rotated by half a facet
    };
    // Proportions loosely after a round brilliant: a wide table, a shallow crown and a deep pavilion.
    const Ring rings[] = {{girdle * 0.55f, 0.065f, true},
                          {girdle, 0.006f, false},
                          {girdle, -0.006f, false},
                          {girdle * 0.5f, -0.075f, true}};
    const Vector3 table{0, 0.065f, 0}, culet{0, -0.145f, 0};
    auto point = [&](const Ring& r, int k) {
        float a =
            (static_cast<float>(k) + (r.halfStep ? 0.5f : 0.0f)) * 2 * Mathf::PI / static_cast<float>(facets);
        return Vector3{r.radius * std::cos(a), r.y, r.radius * std::sin(a)};
    };
    const Vector3 center{0, -0.02f, 0};
    MeshData m;
    for (int k = 0; k < facets; ++k)
        AddFlatTriangle(m, table, point(rings[0], k), point(rings[0], k + 1), center);
    for (int r = 0; r + 1 < 4; ++r)
        for (int k = 0; k < facets; ++k) {
            Vector3 a = point(rings[r], k), b = point(rings[r], k + 1);
            // An upper ring turned half a facet sits between the lower ring's k+1 and k+2.
            int shift = rings[r].halfStep && !rings[r + 1].halfStep ? 1 : 0;
            Vector3 c = point(rings[r + 1], k + shift), d = point(rings[r + 1], k + 1 + shift);
            AddFlatTriangle(m, a, b, c, center);
            AddFlatTriangle(m, c, b, d, center);
        }
    for (int k = 0; k < facets; ++k)
        AddFlatTriangle(m, point(rings[3], k), point(rings[3], k + 1), culet, center);
    for (Vector3& p : m.positions)
        p -= Vector3{0, (table.y + culet.y) / 2, 0};
    return m;
}

MeshData MeshFactory::Coin(int segments) {
    segments = std::max(segments, 3);
    const float r = PIECE_SIZE / 2, h = 0.022f, bevel = 0.008f, inner = r * 0.8f, recess = 0.004f;
    const float s = 0.70710678f;
    MeshData m;
    Lathe(m,
          {{{0, h - recess, 0, 1}, {inner, h - recess, 0, 1}},
           {{inner, h - recess, -1, 0}, {inner, h, -1, 0}},
           {{inner, h, 0, 1}, {r - bevel, h, 0, 1}},
           {{r - bevel, h, s, s}, {r, h - bevel, s, s}},
           {{r, h - bevel, 1, 0}, {r, -h + bevel, 1, 0}},
           {{r, -h + bevel, s, -s}, {r - bevel, -h, s, -s}},
           {{r - bevel, -h, 0, -1}, {inner, -h, 0, -1}},
           {{inner, -h, -1, 0}, {inner, -h + recess, -1, 0}},
           {{inner, -h + recess, 0, -1}, {0, -h + recess, 0, -1}}},
          segments);
    return m;
}

MeshData MeshFactory::Ball() {
    MeshData m;
    Lathe(m, {Arc(0, PIECE_SIZE / 2, 0, 180, 16)}, 24);
    return m;
}

MeshData MeshFactory::Pressed(MeshData piece, Vector3 squash) {
    for (Vector3& p : piece.positions)
        p = Vector3{p.x * squash.x, p.y * squash.y, p.z * squash.z};
    // A normal follows a stretched surface by the inverse of the stretch.
    for (Vector3& n : piece.normals)
        n = Vector3{n.x / squash.x, n.y / squash.y, n.z / squash.z}.Normalized();
    return piece;
}

bool MeshFactory::PressedPiece(const std::string& piece, MeshData& out) {
    // Flattened to under half its height and spread wide; a coin comes out a long oval, like a pressed
    // souvenir penny, so it still reads as pressed although it was flat already.
    if (piece == "Popcorn")
        out = Pressed(Popcorn(7), {1.35f, 0.42f, 1.3f});
    else if (piece == "Gem")
        out = Pressed(Gem(), {1.3f, 0.45f, 1.3f});
    else if (piece == "Coin")
        out = Pressed(Coin(), {1.55f, 0.55f, 0.9f});
    else if (piece == "Ball")
        out = Pressed(Ball(), {1.35f, 0.42f, 1.35f});
    else
        return false;
    return true;
}

} // namespace kw
