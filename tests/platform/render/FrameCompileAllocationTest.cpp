// A pile that grows a few pieces a frame must not cost the frame compiler an allocation each frame: its
// buffers grow by doubling. This binary counts the main thread's allocations to check it.
#include "platform/render/MeshFactory.h"
#include "platform/render/NullRenderer.h"

#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

using namespace kw;

TEST(FrameCompileAllocations, APileGrowingEveryFrameAllocatesOnlyWhenABufferDoubles) {
    NullRenderer renderer;
    MeshHandle ball = renderer.CreateMesh(MeshFactory::Ball());
    ASSERT_TRUE(ball);
    RenderFrame frame;
    frame.width = 540;
    frame.height = 960;
    frame.cameras.emplace_back();
    Material opaque, glass;
    glass.transparent = true;
    auto& meshes = frame.cameras[0].meshes;
    meshes.reserve(4000);
    auto add = [&](int i) {
        const Vector3 at{float(i % 40), float(i / 40), 0};
        meshes.push_back(
            {ball, i % 3 ? opaque : glass, Matrix4x4::TRS(at, Quaternion::Identity(), Vector3::One())});
    };
    for (int i = 0; i < 20; ++i)
        add(i);
    renderer.Render(frame);

    const unsigned long long before = test::AllocationsOnThisThread();
    const int frames = 1000;
    for (int f = 0; f < frames; ++f) {
        add(int(meshes.size()));
        add(int(meshes.size()));
        renderer.Render(frame);
    }
    const unsigned long long made = test::AllocationsOnThisThread() - before;
    EXPECT_EQ(renderer.LastFrame().instances.size(), meshes.size());
    // 20 to 2020 items: a handful of doublings for each of the compiler's and the frame's buffers.
    EXPECT_LE(made, 60u) << "allocations in " << frames << " frames";
}
