// How many draw calls a machine costs: its many small parts of a few looks bake into one draw per look,
// the pile of pieces keeps its instanced draw, and nothing drawn is lost or moved on the way.
#include "platform/render/FrameCompiler.h"
#include "platform/render/MeshFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using namespace kw;

namespace {

enum MeshId : uint32_t { BOX = 1, CYLINDER, SPHERE, CAPSULE, QUAD, POPCORN };

class FrameBatching : public ::testing::Test {
  protected:
    void SetUp() override {
        triangles[BOX] = static_cast<uint32_t>(MeshFactory::Box().TriangleCount());
        triangles[CYLINDER] = static_cast<uint32_t>(MeshFactory::Cylinder().TriangleCount());
        triangles[SPHERE] = static_cast<uint32_t>(MeshFactory::Sphere().TriangleCount());
        triangles[CAPSULE] = static_cast<uint32_t>(MeshFactory::Capsule().TriangleCount());
        triangles[QUAD] = static_cast<uint32_t>(MeshFactory::Quad().TriangleCount());
        triangles[POPCORN] = static_cast<uint32_t>(MeshFactory::Popcorn(7).TriangleCount());
        frame.width = 540;
        frame.height = 960;
        frame.light.direction = {-0.38f, -0.74f, 0.55f};
        CameraView cam;
        cam.position = {0, 7.6f, -17.5f};
        cam.farClip = 200;
        frame.cameras.push_back(cam);
    }
    // Each item's x is its own number and y its mesh, so an instance tells where it came from.
    void Add(uint32_t mesh, Material m, float z = 0) {
        const auto n = static_cast<float>(Items().size());
        m.baseColor.g = n / 4096; // colour is per instance
        Items().push_back(
            {MeshHandle{mesh}, m,
             Matrix4x4::TRS({n, static_cast<float>(mesh), z}, Quaternion::Identity(), Vector3::One())});
    }
    // A machine: parts of four meshes, some unlit, and a thousand pieces.
    void AddMachine(int pieces) {
        Material lit, unlit;
        unlit.lit = false;
        // The capsules are too many triangles to bake while they move.
        const std::pair<uint32_t, int> parts[] = {{BOX, 141}, {CYLINDER, 36}, {SPHERE, 9}, {CAPSULE, 105}};
        for (int round = 0; round < 3; ++round) // interleaved, as a scene lists them
            for (auto [mesh, count] : parts)
                for (int k = 0; k < count / 3; ++k)
                    Add(mesh, lit);
        for (int k = 0; k < 6; ++k)
            Add(k % 2 ? SPHERE : BOX, unlit);
        for (int k = 0; k < pieces; ++k)
            Add(POPCORN, lit);
    }
    void Compile() {
        compiler.Compile(
            frame,
            [this](MeshHandle h) -> std::optional<uint32_t> {
                auto it = triangles.find(h.id);
                if (it == triangles.end()) return std::nullopt;
                return it->second;
            },
            out);
    }
    std::vector<MeshDrawItem>& Items() { return frame.cameras[0].meshes; }
    // The items a batch draws, by number, checking that each instance sits in a part of its own mesh.
    std::vector<int> Drawn(const CompiledFrame::MeshBatch& b) const {
        std::vector<int> items;
        auto take = [&](uint32_t mesh, uint32_t first, uint32_t count) {
            for (uint32_t i = first; i < first + count; ++i) {
                EXPECT_EQ(out.instances[i].model[13], static_cast<float>(mesh)) << "instance " << i;
                const int item = static_cast<int>(out.instances[i].model[12]);
                EXPECT_EQ(out.instances[i].emission[3] != 0, !frame.cameras[0].meshes.at(item).material.lit)
                    << "item " << item << " lost its lighting";
                items.push_back(item);
            }
        };
        if (b.parts.count == 0) {
            take(b.mesh.id, b.firstInstance, b.instanceCount);
            return items;
        }
        uint32_t next = b.firstInstance;
        for (uint32_t p = b.parts.first; p < b.parts.first + b.parts.count; ++p) {
            const auto& part = out.meshParts[p];
            EXPECT_EQ(part.firstInstance, next) << "parts leave a gap or overlap";
            take(part.mesh.id, part.firstInstance, part.instanceCount);
            next += part.instanceCount;
        }
        EXPECT_EQ(next, b.firstInstance + b.instanceCount) << "the parts do not cover the batch";
        return items;
    }

    std::map<uint32_t, uint32_t> triangles;
    RenderFrame frame;
    FrameCompiler compiler;
    CompiledFrame out;
};

} // namespace

TEST_F(FrameBatching, AMachineAndAThousandPiecesStayWithinTheBudget) {
    AddMachine(1000);
    Material glass, unlitGlass;
    glass.transparent = unlitGlass.transparent = true;
    unlitGlass.lit = false;
    for (int k = 0; k < 6; ++k)
        Add(k % 2 ? QUAD : BOX, k % 3 ? glass : unlitGlass, static_cast<float>(k));
    frame.light.shadows = true;
    Compile();
    EXPECT_EQ(out.cameras[0].opaque.count, 3u) << "the capsules bake only once they have held still";
    Compile();

    ASSERT_EQ(out.cameras.size(), 1u);
    const auto& cam = out.cameras[0];
    // Pieces, the parts lit and unlit; the glass; the pieces' and the parts' shadows.
    EXPECT_EQ(cam.opaque.count, 2u);
    EXPECT_EQ(cam.transparent.count, 1u);
    EXPECT_EQ(out.stats.drawCalls, 3u);
    EXPECT_EQ(out.stats.shadowDrawCalls, 2u);
    EXPECT_LE(out.stats.drawCalls + out.stats.shadowDrawCalls, 12u);

    // The pile keeps one instanced draw; every item is drawn once, by its own mesh.
    std::vector<int> all;
    bool pileInstanced = false;
    for (uint32_t b = 0; b < out.meshBatches.size(); ++b) {
        const auto& batch = out.meshBatches[b];
        if (batch.mesh.id == POPCORN) pileInstanced = batch.instanceCount == 1000 && batch.parts.count == 0;
        for (int i : Drawn(batch))
            all.push_back(i);
    }
    EXPECT_TRUE(pileInstanced);
    std::sort(all.begin(), all.end());
    std::vector<int> expected(Items().size());
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<int>(i);
    EXPECT_EQ(all, expected);
    uint32_t tris = 0;
    for (const auto& item : Items())
        tris += triangles[item.mesh.id];
    EXPECT_EQ(out.stats.triangles, tris);
    EXPECT_EQ(out.stats.instances, Items().size());
}

TEST_F(FrameBatching, ManyMovingPartsKeepTheirOwnDrawUntilTheyStop) {
    AddMachine(1000);
    Compile();
    Compile();
    ASSERT_EQ(out.cameras[0].opaque.count, 2u);
    auto capsules = [&] {
        uint32_t instanced = 0, baked = 0;
        for (const auto& b : out.meshBatches)
            if (b.mesh.id == CAPSULE) instanced += b.instanceCount;
        for (const auto& p : out.meshParts)
            if (p.mesh.id == CAPSULE) baked += p.instanceCount;
        return std::pair{instanced, baked};
    };
    auto move = [&](size_t count) {
        size_t moved = 0;
        for (auto& item : Items())
            if (item.mesh.id == CAPSULE && moved++ < count) item.model.m[14] += 0.5f;
    };
    // One turning part joins the machine's stream; all of them turning are too many triangles to copy
    // each frame; once they stop they bake again.
    const struct {
        size_t moved;
        uint32_t opaque;
        std::pair<uint32_t, uint32_t> capsules; // instanced, baked
    } steps[] = {{1, 2, {0, 105}}, {105, 3, {105, 0}}, {105, 3, {105, 0}}, {0, 2, {0, 105}}};
    for (const auto& step : steps) {
        move(step.moved);
        Compile();
        EXPECT_EQ(out.cameras[0].opaque.count, step.opaque) << step.moved << " moved";
        EXPECT_EQ(capsules(), step.capsules) << step.moved << " moved";
    }
}

TEST_F(FrameBatching, WhatMayNotShareADrawKeepsItsOwn) {
    Material lit, textured, clear, clearTextured;
    textured.texture = clearTextured.texture = TextureHandle{9};
    clear.transparent = clearTextured.transparent = true;
    struct Case {
        const char* name;
        std::vector<std::tuple<uint32_t, Material, float>> items;
        uint32_t opaque, transparent;
        std::vector<int> lastDrawOrder; // items of the last transparent batch, as drawn
    };
    const Case cases[] = {
        {"one small batch alone is left as it is", {{BOX, lit, 0}, {BOX, lit, 0}}, 1, 0, {}},
        {"textures do not mix", {{BOX, lit, 0}, {SPHERE, lit, 0}, {CYLINDER, textured, 0}}, 2, 0, {}},
        {"glass far to near across meshes",
         {{BOX, clear, 10}, {QUAD, clear, 30}, {BOX, clear, 20}, {SPHERE, clear, 5}},
         0,
         1,
         {1, 2, 0, 3}},
        {"a different look between splits the glass",
         {{BOX, clear, 10}, {QUAD, clearTextured, 30}, {BOX, clear, 20}, {SPHERE, clear, 5}},
         0,
         2,
         {2, 0, 3}},
    };
    for (const Case& c : cases) {
        Items().clear();
        for (const auto& [mesh, m, z] : c.items)
            Add(mesh, m, z);
        Compile();
        const auto& cam = out.cameras.at(0);
        EXPECT_EQ(cam.opaque.count, c.opaque) << c.name;
        ASSERT_EQ(cam.transparent.count, c.transparent) << c.name;
        size_t drawn = 0;
        for (const auto& b : out.meshBatches)
            drawn += Drawn(b).size();
        EXPECT_EQ(drawn, c.items.size()) << c.name;
        if (c.transparent) {
            const auto& last = out.meshBatches[cam.transparent.first + cam.transparent.count - 1];
            EXPECT_EQ(Drawn(last), c.lastDrawOrder) << c.name;
        }
    }
}

TEST_F(FrameBatching, WithBakingOffEveryMeshHasItsOwnDraw) {
    AddMachine(1000);
    compiler.SetBaking(false);
    Compile();
    EXPECT_EQ(out.cameras[0].opaque.count, 7u); // four lit part meshes, two unlit, the pieces
    EXPECT_TRUE(out.meshParts.empty());
}
