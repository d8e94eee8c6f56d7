/*
 * Turns a curve choice and a time into eased progress, keeping no state between calls. Evaluate
 * settles times at or beyond either end first, so the formulas and helpers see only t strictly
 * between 0 and 1. Each ease-out curve is its ease-in turned round, 1 - f(1 - t). The in-out
 * curves, apart from the single-formula InOutSine, switch formula at t = 0.5, where both halves
 * give 0.5.
 */
#include "platform/engine/tween/Easing.h"

#include "platform/engine/Mathf.h"

#include <cmath>

namespace kw {

namespace {

constexpr float BACK = 1.70158f;
constexpr float BACK_IN_OUT = BACK * 1.525f;
constexpr float ELASTIC = 2.0f * Mathf::PI / 3.0f;
constexpr float ELASTIC_IN_OUT = 2.0f * Mathf::PI / 4.5f;

// Four pieces of one parabola, each shifted along t and raised so that neighbours meet at 1. For t
// = 0.5 the second branch applies: t becomes about -0.0455 and the result is 0.0156 + 0.75 =
// 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Needs n >= 1: the product starts at t itself, so n = 0 would return t, not 1.
float Pow(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i)
        r *= t;
    return r;
}

float InPow(float t, int n) {
    return Pow(t, n);
}
float OutPow(float t, int n) {
    return 1.0f - Pow(1.0f - t, n);
}
// With n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
float InOutPow(float t, int n) {
    // Pow(2, n - 1) scales the half-curves so both halves meet at 0.5.
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

} // namespace

float Easing::Evaluate(Ease ease, float t) {
    // Written so NaN lands here too: a NaN time must not reach a setter.
    if (!(t > 0.0f)) return 0.0f;
    // The formulas can't be left to handle this end: OutExpo gives only about 0.999 at 1, and
    // InCirc past 1 takes the root of a negative number.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * Mathf::PI / 2.0f);
    case Ease::OutSine:
        return std::sin(t * Mathf::PI / 2.0f);
    case Ease::InOutSine:
        return -(std::cos(Mathf::PI * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
        return InPow(t, 2);
    case Ease::OutQuad:
        return OutPow(t, 2);
    case Ease::InOutQuad:
        return InOutPow(t, 2);
    case Ease::InCubic:
        return InPow(t, 3);
    case Ease::OutCubic:
        return OutPow(t, 3);
    case Ease::InOutCubic:
        return InOutPow(t, 3);
    case Ease::InQuart:
        return InPow(t, 4);
    case Ease::OutQuart:
        return OutPow(t, 4);
    case Ease::InOutQuart:
        return InOutPow(t, 4);
    case Ease::InQuint:
        return InPow(t, 5);
    case Ease::OutQuint:
        return OutPow(t, 5);
    case Ease::InOutQuint:
        return InOutPow(t, 5);
    case Ease::InExpo:
        return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
        return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                        : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                        : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InElastic:
        // 0.75 * ELASTIC is a quarter turn, so towards t = 1 the sine nears -1 and the curve
        // arrives at 1.
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ELASTIC);
    case Ease::OutElastic:
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * ELASTIC) + 1.0f;
    case Ease::InOutElastic:
        return t < 0.5f
                   ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * ELASTIC_IN_OUT)) /
                         2.0f
                   : std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * ELASTIC_IN_OUT) /
                             2.0f +
                         1.0f;
    case Ease::InBack:
        // The squared term wins early on, so progress dips below 0: t = 0.5 gives 0.338 - 0.425,
        // about -0.088.
        return (BACK + 1.0f) * t * t * t - BACK * t * t;
    case Ease::OutBack: {
        float u = t - 1.0f;
        return 1.0f + (BACK + 1.0f) * u * u * u + BACK * u * u;
    }
    case Ease::InOutBack: {
        float u = 2.0f * t;
        if (t < 0.5f) return u * u * ((BACK_IN_OUT + 1.0f) * u - BACK_IN_OUT) / 2.0f;
        // Now u runs from -1 to 0, so this half starts at 0.5 and ends at 1.
        u -= 2.0f;
        return (u * u * ((BACK_IN_OUT + 1.0f) * u + BACK_IN_OUT) + 2.0f) / 2.0f;
    }
    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // For t = 0.25 this is (1 - 0.7656) / 2, about 0.117.
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // An out-of-range value cast to Ease: fall back to a straight line rather than garbage.
    return t;
}

} // namespace kw
