/*
 * Runs AutoTapper against a real InputState and judges it by the touches that come out, not by its
 * inner state. Each simulated frame calls BeginFrame, then Poll, then EndFrame, and the touch list
 * is read only after EndFrame. The remaining tests feed command line text to the settings parser
 * and check the fields or the error message it gives.
 */
#include "platform/input/AutoTapper.h"
#include "platform/input/InputState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace kw;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Counts cover only the tapper's own touches; the held finger is left out. points holds where each
// tap began, in order.
struct RunResult {
    int began = 0;
    int ended = 0;
    std::vector<Vector2> points;
    bool idClash = false;
};

// Runs the tapper for seconds at 60 fps, together with a finger held at id 0 when holdFinger is set.
RunResult RunTapper(AutoTapper& tapper, double seconds, bool holdFinger = false) {
    InputState state;
    state.SetScreenSize(800, 600);
    RunResult r;
    // Rounds because a product such as seconds * 60 can land just below a whole number, and
    // truncating would lose a frame.
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int f = 0; f < frames; ++f) {
        // Computed from the frame index and not summed up, so rounding errors don't build up over
        // a long run.
        double t = f * FRAME;
        state.BeginFrame(t);
        // The finger goes down ahead of the tapper's first Poll and is never lifted, so every tap
        // has to find an id other than 0.
        if (holdFinger && f == 0) state.TouchDown(0, {1, 1});
        tapper.Poll(state, t);
        state.EndFrame();
        std::set<int> ids;
        for (const auto& touch : state.Touches()) {
            // insert reports false in second when the id is already in the set, meaning two
            // touches share it within one frame.
            if (!ids.insert(touch.fingerId).second) r.idClash = true;
            if (touch.phase == TouchPhase::Began && !(holdFinger && touch.fingerId == 0)) {
                ++r.began;
                r.points.push_back(touch.position);
            }
            if (touch.phase == TouchPhase::Ended) ++r.ended;
        }
    }
    return r;
}

AutoTapperSettings Settings(const std::string& text) {
    std::string error;
    auto s = AutoTapperSettings::Parse(text, error);
    // A function that returns a value can't use ASSERT, so a failed parse is recorded here and the
    // default settings let the test run on.
    EXPECT_TRUE(s) << text << ": " << error;
    return s.value_or(AutoTapperSettings{});
}

} // namespace

TEST(AutoTapperTest, TapsAtTheRateOverTenSeconds) {
    // Rates above 60 need more than one tap in some frames: 100 per second is about 1.67 per
    // frame, so up to two can still be open at the end.
    for (double rate : {0.5, 1.0, 4.0, 7.3, 20.0, 45.0, 100.0}) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        AutoTapperSettings s;
        s.rate = rate;
        AutoTapper tapper(s);
        RunResult r = RunTapper(tapper, 10.0);
        EXPECT_NEAR(r.began, rate * 10, 1.0);
        EXPECT_EQ(tapper.TapCount(), r.began);
        // Every tap is released on the following frame; only a tap on the last frame may be open.
        EXPECT_LE(r.began - r.ended, rate > 60 ? 2 : 1);
        EXPECT_FALSE(r.idClash);
    }
}

TEST(AutoTapperTest, TapsAtItsPointOrScreenCentreWithoutClashingWithAHeldFinger) {
    struct Case {
        std::string text;
        Vector2 expected;
    };
    // Without a point, 4 taps the middle of the 800 x 600 screen, which is 400,300.
    for (const Case& c : {Case{"4@120,340.5", {120, 340.5f}}, Case{"4", {400, 300}}}) {
        AutoTapper tapper(Settings(c.text));
        RunResult r = RunTapper(tapper, 2.0, /*holdFinger=*/true);
        // With no taps at all the loop below would check nothing and pass.
        ASSERT_FALSE(r.points.empty()) << c.text;
        for (auto p : r.points)
            EXPECT_EQ(p, c.expected) << c.text;
        EXPECT_FALSE(r.idClash) << c.text;
    }
}

TEST(AutoTapperTest, RandomPointsAreDeterministicPerSeedAndInsideTheArea) {
    AutoTapperSettings s = Settings("20@random");
    AutoTapper a(s, 42), b(s, 42), c(s, 7);
    RunResult ra = RunTapper(a, 3.0), rb = RunTapper(b, 3.0), rc = RunTapper(c, 3.0);
    // 20 taps per second over 3 s should give about 60, so 50 leaves some room.
    ASSERT_GE(ra.points.size(), 50u);
    EXPECT_EQ(ra.points, rb.points);
    EXPECT_NE(ra.points, rc.points);
    float minX = 1e9f, maxX = -1e9f;
    for (auto p : ra.points) {
        EXPECT_TRUE(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600) << p.x << "," << p.y;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // More than half the screen's width, which fails if the points stay in one corner even though
    // they are all inside.
    EXPECT_GT(maxX - minX, 400) << "points should spread over the screen";

    // Setting an area replaces the full screen as the range for random points.
    s.areaMin = {100, 100};
    s.areaMax = {110, 120};
    AutoTapper inRect(s, 1);
    for (auto p : RunTapper(inRect, 1.0).points)
        EXPECT_TRUE(p.x >= 100 && p.x <= 110 && p.y >= 100 && p.y <= 120);
}

TEST(AutoTapperTest, AStallDropsMissedTapsInsteadOfBursting) {
    AutoTapperSettings s;
    s.rate = 10;
    AutoTapper tapper(s);
    InputState state;
    // The last gap is 59.9 s, in which about 599 taps fell due at 10 per second. Only one is made
    // up, so each of the three polls gives one tap.
    for (double t : {0.0, 0.1, 60.0}) {
        state.BeginFrame(t);
        tapper.Poll(state, t);
        state.EndFrame();
    }
    EXPECT_EQ(tapper.TapCount(), 3);
}

TEST(AutoTapperSettingsTest, ParsesTheCommandLineForms) {
    auto s = Settings("0.5");
    EXPECT_EQ(s.rate, 0.5);
    EXPECT_EQ(s.target, AutoTapperSettings::Target::ScreenCenter);
    s = Settings("20@random");
    EXPECT_EQ(s.rate, 20);
    EXPECT_EQ(s.target, AutoTapperSettings::Target::Random);
    // Coordinates may be negative or use an exponent: 2e2 is read as 200.
    s = Settings("4@-1,2e2");
    EXPECT_EQ(s.target, AutoTapperSettings::Target::Point);
    EXPECT_EQ(s.point, Vector2(-1, 200));
}

TEST(AutoTapperSettingsTest, BadTextGivesAClearError) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The rate is judged before the point, so x@1,2 complains about the rate. A target without a
    // comma gets the "not X,Y or random" message, one with a comma the "two numbers" message, and
    // random must be in lower case.
    const Case cases[] = {
        {"", "rate \"\" is not a number"},
        {"x@1,2", "rate \"x\" is not a number"},
        {"4x", "rate \"4x\" is not a number"},
        {"-2", "rate must be above 0"},
        {"0", "rate must be above 0"},
        {"5000", "at most 1000"},
        {"nan", "is not a number"},
        {"4@", "nothing after '@'"},
        {"4@12", "point \"12\" is not X,Y or random"},
        {"4@1,", "needs two numbers X,Y"},
        {"4@a,b", "needs two numbers X,Y"},
        {"4@1,2,3", "needs two numbers X,Y"},
        {"4@Random", "is not X,Y or random"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AutoTapperSettings::Parse(c.text, error)) << c.text;
        // Every message must also begin its explanation by quoting the whole input, not just the
        // bad part.
        EXPECT_NE(error.find(std::string("auto-tap \"") + c.text + "\": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    }
}
