/*
 * Checks the camera's matrices, viewport conversions and pixel rectangles against values worked
 * out by hand. Ndc sends a world point through the projection and view matrices as a GPU would,
 * and most tests compare its result with the expected axes, clip range or viewport position. The
 * last test needs no matrices: it covers clamping to the target and the aspect ratio that follows.
 */
#include "platform/render/CameraMath.h"

#include <gtest/gtest.h>

using kw::CameraMath;
using kw::CameraView;
using kw::Matrix4x4;
using kw::Quaternion;
using kw::Vector3;

namespace {

// Clip-space position of a world point, divided by w.
Vector3 Ndc(const CameraView& cam, float aspect, Vector3 world) {
    // The view applies first, then the projection; swapping the factors breaks every result.
    Matrix4x4 vp = CameraMath::Projection(cam, aspect) * CameraMath::View(cam.position, cam.rotation);
    const auto& m = vp.m;
    // Matrices are column-major: element [row + 4 * column], with the translation in m[12] to
    // m[14].
    float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
    float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
    float z = m[2] * world.x + m[6] * world.y + m[10] * world.z + m[14];
    float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
    return {x / w, y / w, z / w};
}

} // namespace

TEST(CameraMath, WorldAxesLandWhereTheConventionsSay) {
    // y up, x right, +z into the screen, for a default camera and for one turned to look along +x.
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 ahead, right;
    };
    // Positive yaw turns +z towards +x, which carries right round to -z. Positive pitch looks down
    // and leaves right alone.
    const Case cases[] = {
        {"default", Quaternion::Identity(), {0, 0, 1}, {1, 0, 0}},
        {"yaw 90", Quaternion::Euler(0, 90, 0), {1, 0, 0}, {0, 0, -1}},
        {"pitch down 90", Quaternion::Euler(90, 0, 0), {0, -1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraView cam;
        cam.position = {1, 2, 3};
        cam.rotation = c.rotation;
        const float aspect = 0.5625f;
        Vector3 center = cam.position + c.ahead * 10;
        Vector3 n = Ndc(cam, aspect, center);
        EXPECT_NEAR(n.x, 0, 1e-5);
        EXPECT_NEAR(n.y, 0, 1e-5);
        EXPECT_GT(n.z, -1);
        EXPECT_LT(n.z, 1);
        EXPECT_GT(Ndc(cam, aspect, center + c.right).x, 0.05f);
        // Behind the camera is outside the clip volume (w < 0 flips the sign of z/w past 1).
        Vector3 behind = Ndc(cam, aspect, cam.position - c.ahead * 10);
        EXPECT_GT(std::fabs(behind.z), 1);
    }
    CameraView cam;
    EXPECT_GT(Ndc(cam, 1, {0, 1, 10}).y, 0.05f);
}

TEST(CameraMath, NearAndFarPlanesMapToTheClipRange) {
    for (auto proj : {CameraView::Projection::Perspective, CameraView::Projection::Orthographic}) {
        CameraView cam;
        cam.projection = proj;
        cam.nearClip = 0.5f;
        cam.farClip = 50;
        // The unmoved camera looks along +z, so a point's z is its depth.
        EXPECT_NEAR(Ndc(cam, 1, {0, 0, 0.5f}).z, -1, 1e-4);
        EXPECT_NEAR(Ndc(cam, 1, {0, 0, 50}).z, 1, 1e-4);
    }
}

TEST(CameraMath, ViewportPointsRoundTripAndMatchTheProjection) {
    CameraView persp;
    persp.position = {0, 5, -8};
    persp.rotation = Quaternion::Euler(30, 20, 0);
    persp.fieldOfView = 50;
    CameraView ortho = persp;
    ortho.projection = CameraView::Projection::Orthographic;
    ortho.orthographicSize = 4;
    const float aspect = 540.0f / 960.0f;
    for (const CameraView& cam : {persp, ortho}) {
        // x and y run from 0 to 1 across the view, so these points include its edges and a corner.
        for (Vector3 vp :
             {Vector3{0.5f, 0.5f, 10}, Vector3{0, 0, 2}, Vector3{1, 0.25f, 7}, Vector3{0.9f, 1, 3}}) {
            Vector3 world = CameraMath::ViewportToWorldPoint(cam, aspect, vp);
            Vector3 back = CameraMath::WorldToViewportPoint(cam, aspect, world);
            EXPECT_NEAR(back.x, vp.x, 1e-4);
            EXPECT_NEAR(back.y, vp.y, 1e-4);
            EXPECT_NEAR(back.z, vp.z, 1e-4);
            // The same point through the GPU matrices lands on the same viewport spot.
            Vector3 n = Ndc(cam, aspect, world);
            // Maps -1..1 to 0..1, so -0.5 becomes 0.25. Depth is not compared: n.z is clip depth,
            // vp.z a distance.
            EXPECT_NEAR(n.x * 0.5f + 0.5f, vp.x, 1e-4);
            EXPECT_NEAR(n.y * 0.5f + 0.5f, vp.y, 1e-4);
        }
    }
    // Orthographic size is half the visible height.
    Vector3 top = CameraMath::ViewportToWorldPoint(ortho, aspect, {0.5f, 1, 1});
    Vector3 bottom = CameraMath::ViewportToWorldPoint(ortho, aspect, {0.5f, 0, 1});
    // Twice the size of 4, whatever the camera's tilt.
    EXPECT_NEAR(Vector3::Distance(top, bottom), 8, 1e-4);
}

TEST(CameraMath, ViewportPixelsAreClampedToTheTarget) {
    struct Case {
        kw::RenderRect rect;
        std::array<int, 4> expected;
    };
    // In the third case x spans -0.5 to 0.5 and is cut to 0..0.5, 270 pixels; y starts at 0.75 and
    // is cut at 1, leaving 240. A zero width stays zero.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0, 540, 960}},
        {{0.5f, 0, 0.5f, 0.25f}, {270, 0, 270, 240}},
        {{-0.5f, 0.75f, 1, 1}, {0, 720, 270, 240}},
        {{0.2f, 0.2f, 0, 0.5f}, {108, 192, 0, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraMath::ViewportPixels(c.rect, 540, 960), c.expected);
    CameraView cam;
    cam.viewport = {0, 0, 1, 0.5f};
    // The aspect comes from the viewport's pixels, not the whole target: half of 960 is 480.
    EXPECT_FLOAT_EQ(CameraMath::Aspect(cam, 540, 960), 540.0f / 480.0f);
}
