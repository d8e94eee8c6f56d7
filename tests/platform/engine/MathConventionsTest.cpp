/*
 * Checks how Euler angles in degrees become rotations and how they read back: which way a turn
 * goes, the order of the axes, and the range of the result.
 */
#include "platform/engine/Quaternion.h"

#include <gtest/gtest.h>

using kw::Quaternion;
using kw::Vector3;

TEST(Conventions, EulerMinus70TurnsForwardUp) {
    Vector3 f = Quaternion::Euler(-70, 0, 0) * Vector3::Forward();
    EXPECT_NEAR(f.x, 0.0f, 1e-5);
    // A pitch of -70 lifts forward to y = sin 70 = 0.94 and leaves z = cos 70 = 0.34, so negative
    // x looks up.
    EXPECT_NEAR(f.y, 0.94f, 0.005);
    EXPECT_NEAR(f.z, 0.34f, 0.005);
}

TEST(Conventions, EulerAppliesZThenXThenY) {
    // Right axis: z by 90 sends it to up, then x by 90 sends up to forward.
    Vector3 r = Quaternion::Euler(90, 0, 90) * Vector3::Right();
    EXPECT_NEAR(r.x, 0, 1e-5);
    EXPECT_NEAR(r.y, 0, 1e-5);
    EXPECT_NEAR(r.z, 1, 1e-5);
}

TEST(Conventions, EulerReadBackInZeroTo360) {
    struct Case { Vector3 in, out; };
    const Case cases[] = {
        {{-70, 0, 0}, {290, 0, 0}}, {{0, -90, 0}, {0, 270, 0}}, {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, -45}, {0, 0, 315}}, {{30, 400, 0}, {30, 40, 0}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // The distance is measured round the circle, so 359.999 against an expected 0 counts
            // as 0.001 and not as nearly a full turn.
            float d = std::fmod(std::fabs(e[i] - c.out[i]), 360.0f);
            EXPECT_LT(std::min(d, 360.0f - d), 0.01f) << "axis " << i << " of (" << c.in.x << "," << c.in.y << ","
                                                      << c.in.z << ")";
        }
    }
}
