/*
 * Checks the animator against poses worked out by hand. Most tests build a controller in code,
 * hand it to the animator with SetController and advance time with Step, then compare the
 * transform, alpha or scale of a small two-object figure with the formula's value. Clip events
 * reach a test component that appends to a shared list, which is emptied before each test. The
 * last test goes the long way round, loading figure and controller from JSON and letting the frame
 * loop do the stepping.
 */
#include "platform/anim/Animator.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace kw;

namespace {

// Names of the event methods called, in call order. It is global so that a test can read it
// without holding the component.
std::vector<std::string> g_calls;

// Receiver for clip events. The methods do nothing but record their own name, so a test can check
// both order and count.
class Splash : public Component {
  public:
    const char* TypeName() const override { return "TestSplash"; }
    void OnFadeComplete() { g_calls.push_back("OnFadeComplete"); }
    void DestroyCanvas() { g_calls.push_back("DestroyCanvas"); }
};

// Fills in the fields that most kinds share. Offset and the fade fields (from, to, start,
// duration) keep their defaults, and tests that need them set them afterwards.
AnimationTrack Track(std::string target, std::string kind, float amplitude, float frequency = 1,
                     Vector3 axis = {1, 0, 0}) {
    AnimationTrack t;
    t.target = std::move(target);
    t.kind = std::move(kind);
    t.amplitude = amplitude;
    t.frequency = frequency;
    t.axis = axis;
    return t;
}

// Idle leaves the leg at rest; Walking swings it 30 degrees about x at 1 Hz.
std::shared_ptr<AnimatorController> Walker() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {{"Walking", false}};
    AnimatorState idle{"Idle", {}}, walk{"Walking", {}};
    idle.clip.length = 2;
    walk.clip.tracks = {Track("Leg", "swing", 30)};
    c->states = {idle, walk};
    // One transition each way, both on the same parameter and with a 0.2 s blend, so the bool
    // alone decides which state the figure settles in.
    c->transitions = {{"Idle", "Walking", {{"Walking", true}}, 0.2f},
                      {"Walking", "Idle", {{"Walking", false}}, 0.2f}};
    return c;
}

class AnimatorTest : public ::testing::Test {
  protected:
    // The reset comes first because the scene objects, and the component types they need, must be
    // set up on a fresh engine. Event methods are registered by name, the same names the clips
    // use.
    void SetUp() override {
        Engine::Get().Reset();
        g_calls.clear();
        RegisterAnimTypes();
        RegisterRenderTypes();
        AnimationEvents::Register<Splash>("OnFadeComplete", &Splash::OnFadeComplete);
        AnimationEvents::Register<Splash>("DestroyCanvas", &Splash::DestroyCanvas);
        root = SceneManager::GetActiveScene()->CreateGameObject("Figure");
        leg = SceneManager::GetActiveScene()->CreateGameObject("Leg", root->transform());
        // A rest position away from zero, so that a track that overwrites the position instead of
        // adding to it would be noticed.
        leg->transform()->SetLocalPosition({0.2f, -0.5f, 0});
        animator = root->AddComponent<Animator>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Euler angles can come back as 0 to 360; this maps them to -180 to 180, so 350 reads as -10
    // and a small backward swing stays near zero.
    float LegAngleX() const {
        float x = leg->transform()->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    GameObject* root = nullptr;
    GameObject* leg = nullptr;
    Animator* animator = nullptr;
};

} // namespace

TEST_F(AnimatorTest, BoolParametersSwitchStatesWithABlendAndBackToRest) {
    ASSERT_TRUE(animator->SetController(Walker()));
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Walking"));
    animator->Step(0.5f);
    EXPECT_NEAR(LegAngleX(), 0, 1e-3);

    animator->SetBool("Walking", true);
    EXPECT_TRUE(animator->GetBool("Walking"));
    animator->Step(0.1f); // half of the blend: half of sin(2π·0.1)·30
    EXPECT_EQ(animator->CurrentStateName(), "Walking");
    EXPECT_TRUE(animator->IsInTransition());
    // The incoming clip already runs during the blend. At 0.1 s it stands at 30·sin(0.628), about
    // 17.6 degrees, and the blend is 0.1 / 0.2 = half done, which leaves about 8.8.
    EXPECT_NEAR(LegAngleX(), 0.5f * 30 * std::sin(6.2831853f * 0.1f), 0.05f);
    animator->Step(0.15f); // blend over; a quarter cycle in: the full swing
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(LegAngleX(), 30, 0.05f);
    EXPECT_NEAR(leg->transform()->localPosition().x, 0.2f, 1e-6) << "only the rotation is animated";

    animator->SetBool("Walking", false);
    animator->Step(0.1f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // Exactly 15 means the blend starts from the pose at the moment of the switch, held at 30. Had
    // the walk gone on playing underneath, it would be at about 24 degrees by now and the mix at
    // about 12.
    EXPECT_NEAR(LegAngleX(), 15, 0.05f) << "halfway from the swing back to rest";
    animator->Step(0.2f);
    EXPECT_NEAR(LegAngleX(), 0, 1e-3);
}

// What each kind of track does to its target, a quarter of a cycle into a 1 Hz clip (sin = 1).
TEST_F(AnimatorTest, EachKindOfTrackMovesItsTargetByItsFormula) {
    // Gives the fade case something to act on: the leg has no graphic, so the fade is expected in
    // the group's alpha.
    auto* group = leg->AddComponent<CanvasGroup>();
    struct Case {
        AnimationTrack track;
        std::function<void()> check;
    };
    // Bob adds to the rest position: offset 0.1 plus amplitude 0.5 gives 0.6, so y goes from -0.5
    // to 0.1.
    auto bob = Track("Leg", "bob", 0.5f, 1, {0, 1, 0});
    bob.offset = 0.1f;
    // Wave swings around its offset instead of around rest: 140 + 20 = 160 degrees.
    auto wave = Track("Leg", "wave", 20, 1, {0, 0, 1});
    wave.offset = 140;
    // A fade goes by its from, to, start and duration, so the amplitude is left at 0. At 0.25 s it
    // is (0.25 - 0.2) / 0.1 = half done, and alpha is 0.5.
    auto fade = Track("Leg", "fade", 0);
    fade.from = 1;
    fade.to = 0;
    fade.start = 0.2f;
    fade.duration = 0.1f; // half way at 0.25
    Case cases[] = {
        {bob, [&] { EXPECT_NEAR(leg->transform()->localPosition().y, -0.5f + 0.6f, 1e-4); }},
        {Track("Leg", "swing", 30, 1, {0, 1, 0}),
         [&] { EXPECT_NEAR(leg->transform()->localEulerAngles().y, 30, 0.01f); }},
        {wave, [&] { EXPECT_NEAR(leg->transform()->localEulerAngles().z, 160, 0.01f); }},
        {Track("Leg", "pulse", 0.25f),
         [&] {
             EXPECT_NEAR(leg->transform()->localScale().x, 1.25f, 1e-4);
             EXPECT_NEAR(leg->transform()->localScale().z, 1.25f, 1e-4);
         }},
        {Track("Leg", "squash", 0.44f),
         [&] {
             Vector3 s = leg->transform()->localScale();
             EXPECT_NEAR(s.y, 1.44f, 1e-4);
             // With y at 1.44, x and z have to shrink to make up for it; shared equally, each is 1
             // / 1.2, about 0.833.
             EXPECT_NEAR(s.x * s.y * s.z, 1.0f, 1e-4) << "volume kept";
         }},
        {fade, [&] { EXPECT_NEAR(group->alpha, 0.5f, 1e-4); }},
    };
    // Each case gets a controller with a single state and no transitions. Setting it starts the
    // clip from time 0 again, so one step of 0.25 s reaches the same quarter cycle every time.
    for (Case& c : cases) {
        auto controller = std::make_shared<AnimatorController>();
        AnimatorState s{"Only", {}};
        s.clip.tracks = {c.track};
        controller->states = {s};
        ASSERT_TRUE(animator->SetController(controller)) << c.track.kind;
        animator->Step(0.25f);
        SCOPED_TRACE(c.track.kind);
        c.check();
    }
    // Setting another controller put the last one's target back to rest.
    animator->SetController(Walker());
    // The squash case had left y at 1.44, so 1 here shows that the scale was restored.
    EXPECT_NEAR(leg->transform()->localScale().y, 1, 1e-6);
}

TEST_F(AnimatorTest, AFadeOnAGraphicAndItsEventsFireOnceEachInOrder) {
    auto* image = root->AddComponent<UI::Image>();
    root->AddComponent<Splash>();
    auto c = std::make_shared<AnimatorController>();
    AnimatorState s{"Fade", {}};
    s.clip.length = 2;
    s.clip.loop = false;
    // An empty target means the animator's own object, here the one that carries the image. Both
    // fades drive the same alpha, so the later one must leave it alone until its start at 1.0 s.
    auto in = Track("", "fade", 0);
    in.from = 0;
    in.to = 1;
    in.duration = 0.5f;
    auto out = Track("", "fade", 0);
    out.from = 1;
    out.to = 0;
    out.start = 1.0f;
    out.duration = 0.5f;
    s.clip.tracks = {in, out};
    // The second event sits exactly on the clip's end, which is still a valid time and must fire
    // although the clip does not loop.
    s.clip.events = {{1.5f, "OnFadeComplete"}, {2.0f, "DestroyCanvas"}};
    c->states = {s};
    ASSERT_TRUE(animator->SetController(c));
    animator->Step(0.25f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4);
    animator->Step(0.5f);
    EXPECT_NEAR(image->color.a, 1.0f, 1e-4) << "held between the two fades";
    EXPECT_TRUE(g_calls.empty());
    // 0.25 + 0.5 + 0.75 is exactly 1.5 in floating point, so this also checks that an event at the
    // very end of a step belongs to that step.
    animator->Step(0.75f); // to 1.5: the fade-out ends and its event comes
    EXPECT_NEAR(image->color.a, 0.0f, 1e-4);
    EXPECT_EQ(g_calls, std::vector<std::string>{"OnFadeComplete"});
    for (int i = 0; i < 10; ++i)
        animator->Step(0.2f); // the clip holds at its end
    // Ten more steps bring the total to 3.5 s, well past the end at 2 s, and neither event may
    // come again.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"OnFadeComplete", "DestroyCanvas"}));
}

TEST_F(AnimatorTest, EventsOfALoopingClipFireEveryLoopAndWithoutAReceiverAreReported) {
    root->AddComponent<Splash>();
    auto c = Walker();
    c->states[1].clip.events = {{0.0f, "OnFadeComplete"}, {0.5f, "DestroyCanvas"}};
    ASSERT_TRUE(animator->SetController(c));
    animator->SetBool("Walking", true);
    for (int i = 0; i < 30; ++i)
        animator->Step(0.1f); // 3 s of a 1 s loop, from its time 0
    int starts = int(std::count(g_calls.begin(), g_calls.end(), "OnFadeComplete"));
    int halves = int(std::count(g_calls.begin(), g_calls.end(), "DestroyCanvas"));
    // The half-way event is crossed at 0.5, 1.5 and 2.5 s, well away from the end of the run, so
    // its count is exact.
    EXPECT_EQ(halves, 3);
    // The start event is due at 0, 1 and 2 s. Thirty float steps of 0.1 may or may not reach 3.0,
    // so a fourth call is allowed.
    EXPECT_GE(starts, 3);
    EXPECT_LE(starts, 4);

    c->states[1].clip.events = {{0.5f, "NobodyListens"}};
    // Setting the controller again starts over in Idle, so the parameter is set once more to get
    // back to the walk.
    ASSERT_TRUE(animator->SetController(c));
    animator->SetBool("Walking", true);
    LogCapture capture;
    animator->Step(0.3f);
    // The two steps pass 0.5 s once, on the way from 0.3 to 0.6, hence a single error.
    animator->Step(0.3f);
    auto errors = capture.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << capture.Joined();
    EXPECT_NE(errors[0].message.find("NobodyListens"), std::string::npos);
    // The context names the object and then the component, which is how a reader of the log finds
    // the figure.
    EXPECT_EQ(errors[0].context, "Figure:Animator");
}

TEST_F(AnimatorTest, ControllersThatCannotRunAreRefusedNamingTheProblem) {
    struct Case {
        std::function<void(AnimatorController&)> damage;
        const char* expected;
    };
    // Each entry breaks one thing in a fresh Walker(), where states[1] is Walking and
    // transitions[0] leads from Idle to it. NaN has its own case because every ordered comparison
    // with it is false, so a check such as length <= 0 would let it through.
    const Case cases[] = {
        {[](AnimatorController& c) { c.states.clear(); }, "no states"},
        {[](AnimatorController& c) { c.states[1].clip.tracks[0].kind = "spin"; }, "unknown kind \"spin\""},
        {[](AnimatorController& c) { c.states[1].clip.length = 0; }, "state \"Walking\": length"},
        {[](AnimatorController& c) { c.states[1].clip.length = NAN; }, "length"},
        {[](AnimatorController& c) { c.states[1].clip.tracks[0].amplitude = INFINITY; },
         "not a finite number"},
        {[](AnimatorController& c) {
             c.states[1].clip.events = {{5, "OnFadeComplete"}};
         },
         "outside the clip"},
        {[](AnimatorController& c) { c.states[1].name = "Idle"; }, "two states named \"Idle\""},
        {[](AnimatorController& c) { c.transitions[0].to = "Run"; }, "no state \"Run\""},
        {[](AnimatorController& c) { c.transitions[0].conditions[0].parameter = "Running"; },
         "no parameter \"Running\""},
        {[](AnimatorController& c) { c.defaultState = "Sleep"; }, "no default state"},
    };
    for (const Case& c : cases) {
        auto controller = Walker();
        c.damage(*controller);
        LogCapture capture;
        // The second argument is the name the error should carry, so that a bad document can be
        // found from the log.
        EXPECT_FALSE(animator->SetController(controller, "Anim/Broken.json")) << c.expected;
        auto errors = capture.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << capture.Joined();
        EXPECT_NE(errors[0].message.find("Anim/Broken.json"), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find(c.expected), std::string::npos) << errors[0].message;
    }
    // None of the refused controllers was kept, so the animator still has none.
    EXPECT_EQ(animator->Controller(), nullptr);
    animator->Step(0.1f); // still, and no crash

    // A missing child skips its track; an unknown parameter is reported once.
    auto c = Walker();
    c->states[1].clip.tracks.push_back(Track("Tail", "swing", 10));
    LogCapture capture;
    EXPECT_TRUE(animator->SetController(c));
    animator->SetBool("Jumping", true);
    // Set twice on purpose: the count below allows one report for this name, and the read that
    // follows must not add another.
    animator->SetBool("Jumping", true);
    EXPECT_FALSE(animator->GetBool("Jumping"));
    EXPECT_EQ(capture.AtLeast(LogLevel::Warning).size(), 2u) << capture.Joined(); // the child, the parameter
    animator->SetBool("Walking", true);
    animator->Step(0.25f);
    // The track with the missing child does not hold back the leg's: at 0.25 s the blend is over
    // and the swing is at its full 30 degrees.
    EXPECT_NEAR(LegAngleX(), 30, 0.05f);
}

TEST_F(AnimatorTest, ADocumentSetsUpTheAnimatorAndTheFrameLoopDrivesIt) {
    TempFolder temp;
    auto dir = temp.Path();
    std::filesystem::create_directories(dir / "Resources" / "Anim");
    // The assets path is shared by the whole process, so the old one is kept and put back at the
    // end.
    std::string previous = Application::assetsPath();
    Application::SetAssetsPath(dir.string());
    Resources::ClearCache();
    std::ofstream(dir / "Resources" / "Figure.json") << R"({"name": "Doc", "components": [{"type": "Animator",
        "controller": "Anim/Walk", "speed": 2}], "children": [{"name": "Leg"}]})";
    // Much is left to defaults here: the transition names no source state and its condition no
    // value, yet it must fire from Idle once the bool is true.
    std::ofstream(dir / "Resources" / "Anim" / "Walk.json") << R"({"type": "AnimatorController",
        "parameters": [{"name": "Walking"}], "states": [{"name": "Idle", "clip": {}},
        {"name": "Walking", "clip": {"tracks": [{"target": "Leg", "kind": "swing", "amplitude": 30}]}}],
        "transitions": [{"to": "Walking", "conditions": [{"parameter": "Walking"}], "duration": 0}]})";
    GameObject* go = Resources::Instantiate("Figure");
    ASSERT_NE(go, nullptr) << Resources::LastError();
    auto* a = go->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->Controller(), nullptr);
    a->SetBool("Walking", true);
    FrameLoop loop;
    // Speed 2 turns 0.125 s into 0.25 s of clip time, where the sine is 1. The transition lasts 0
    // s, so no blend weakens the 30 degrees.
    loop.RunFrame(0.125f); // twice as fast: a quarter cycle
    EXPECT_EQ(a->CurrentStateName(), "Walking");
    float x = go->transform()->Find("Leg")->localEulerAngles().x;
    EXPECT_NEAR(x, 30, 0.05f);

    // A controller document with a wrong field is an error naming the file; the animator stays still.
    std::ofstream(dir / "Resources" / "Anim" / "Walk.json")
        << R"({"type": "AnimatorController", "state": []})";
    // Without this the controller loaded earlier could be served from the cache and the rewritten
    // file not read.
    Resources::ClearCache();
    LogCapture capture;
    GameObject* still = Resources::Instantiate("Figure");
    // A bad controller does not stop the figure itself from being made; it comes up without one.
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetComponent<Animator>()->Controller(), nullptr);
    EXPECT_NE(capture.Joined().find("Walk.json: unknown field \"state\""), std::string::npos)
        << capture.Joined();

    Application::SetAssetsPath(previous);
    // Cleared after the path is back, so that later tests do not get documents loaded from the
    // temporary folder.
    Resources::ClearCache();
}
