/*
 * Checks the easing curves at their ends, at a table of known points and by the symmetry between
 * the curves of a family. The loops walk the Ease enum by number, so they rely on Linear being
 * first, InOutBounce last and the families lying between them in groups of three.
 */
#include "platform/engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kw::Ease;
using kw::Easing;

namespace {

// InOutBounce has to stay the last value: an ease added after it would be left out of the loops
// below.
constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;

Ease EaseAt(int i) {
    return static_cast<Ease>(i);
}

} // namespace

TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < EASE_COUNT; ++i) {
        Ease e = EaseAt(i);
        // Compared without tolerance, since a formula may only come near its ends. A plain 2^(10(t
        // - 1)) for InExpo gives about 0.001 at time 0, not 0.
        EXPECT_EQ(Easing::Evaluate(e, 0.0f), 0.0f) << "ease " << i;
        EXPECT_EQ(Easing::Evaluate(e, 1.0f), 1.0f) << "ease " << i;
        // Out-of-range time clamps instead of extrapolating; NaN must not leak into a setter.
        EXPECT_EQ(Easing::Evaluate(e, -0.5f), 0.0f) << "ease " << i;
        EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.0f) << "ease " << i;
        // NaN fails both t < 0 and t > 1, so a clamp built from those two comparisons alone would
        // let it through.
        EXPECT_EQ(Easing::Evaluate(e, nan), 0.0f) << "ease " << i;
    }
}

TEST(Easing, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // For the quadratic family: In at 0.5 is 0.5 * 0.5 = 0.25, Out is 1 - 0.25 = 0.75, and InOut
    // at 0.25 is 2 * 0.25 * 0.25 = 0.125. Back and Elastic leave the range 0 to 1, so results must
    // not be clamped. The four OutBounce times fall on its four different arcs.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InOutCirc, 0.25f, 0.0669873f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119694f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::OutBounce, 0.95f, 0.9845313f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 2e-6f)
            << "ease " << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Easing, OutMirrorsInAndInOutIsPointSymmetric) {
    // The enum lists each family as In, Out, InOut after Linear.
    for (int first = 1; first < EASE_COUNT; first += 3) {
        Ease in = EaseAt(first), out = EaseAt(first + 1), inOut = EaseAt(first + 2);
        for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            // With the quadratic family at 0.3, In(0.7) is 0.49, so Out(0.3) has to be 0.51.
            EXPECT_NEAR(Easing::Evaluate(out, t), 1.0f - Easing::Evaluate(in, 1.0f - t), 2e-6f)
                << "family " << first << " at " << t;
            EXPECT_NEAR(Easing::Evaluate(inOut, t), 1.0f - Easing::Evaluate(inOut, 1.0f - t), 2e-6f)
                << "family " << first << " at " << t;
        }
        EXPECT_NEAR(Easing::Evaluate(inOut, 0.5f), 0.5f, 2e-6f) << "family " << first;
    }
}

TEST(Easing, OutOfRangeEnumFallsBackToLinear) {
    // A cast can yield a number that no enumerator has; Evaluate then returns the time itself.
    EXPECT_FLOAT_EQ(Easing::Evaluate(static_cast<Ease>(200), 0.4f), 0.4f);
}
