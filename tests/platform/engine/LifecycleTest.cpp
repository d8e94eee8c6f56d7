/*
 * Drives the engine through hand-made frames and checks which component callbacks run, in what
 * order and with which time values. Most tests follow one path: recording components and loop
 * callbacks append text to one shared log, the test clears it once its setup is done, runs frames
 * with a chosen delta, then compares the log with an exact list. Others count calls inside the
 * component, or read phase list sizes and active flags instead. All of them share the single
 * Engine instance, so the fixture resets it before and after each test.
 */
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kw;

namespace {

// Shared by the recording components, the coroutines and the loop callbacks, so the position of an
// entry shows the order across all of them. Tests clear it after setup to keep entries such as
// Awake out of the comparison.
std::vector<std::string> g_events;

// Writes one entry per callback in the form id.Callback, for example "a.Update". Heard relies on
// that dot to tell the id from the rest.
class Recorder : public Component {
public:
    explicit Recorder(std::string name) : id(std::move(name)) {}
    std::string id;
    void Awake() override { g_events.push_back(id + ".Awake"); }
    void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
    void Start() override { g_events.push_back(id + ".Start"); }
    void FixedUpdate() override { g_events.push_back(id + ".FixedUpdate"); }
    void Update() override { g_events.push_back(id + ".Update"); }
    void LateUpdate() override { g_events.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
};

// Logs before its first suspension, so StartCoroutine itself produces one entry without a frame.
// The id is taken by value because the coroutine outlives the call that started it; a reference to
// a temporary string would dangle after the first co_await. The loop has no exit, so only its
// owner being deactivated or destroyed ends it.
Routine Ticker(std::string id) {
    for (;;) {
        g_events.push_back(id + ".routine");
        co_await NextFrame{};
    }
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the Add calls. The tests count on Reset dropping earlier callbacks: a
        // leftover input callback would log "input" twice a frame and Heard would show too many
        // bars.
        Engine::Get().Reset();
        g_events.clear();
        // Registered out of frame order on purpose: input is added fourth yet is expected first,
        // so the order has to come from the phase and not from registration.
        loop.Add(FramePhase::FixedStep, [](float) { g_events.push_back("physics"); });
        loop.Add(FramePhase::Tweens, [](float) { g_events.push_back("tweens"); });
        loop.Add(FramePhase::Render, [](float) { g_events.push_back("render"); });
        loop.Add(FramePhase::Input, [](float) { g_events.push_back("input"); });
        loop.Add(FramePhase::EndOfFrame, [](float) { g_events.push_back("end"); });
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Looked up on every call because a reset or a scene load can change which scene is active.
    Scene& scene() { return *SceneManager::GetActiveScene(); }
    // The name goes to the constructor as well as to the object, because the Awake entry needs the
    // id before AddComponent returns.
    Recorder* Make(const std::string& name, Transform* parent = nullptr) {
        auto* go = scene().CreateGameObject(name, parent);
        return go->AddComponent<Recorder>(name); // Awake runs inside AddComponent
    }
    // Bound once, when the fixture is constructed and before SetUp runs. It therefore depends on
    // Reset keeping the same FrameLoop object in place.
    FrameLoop& loop = Engine::Get().Loop();
};

TEST_F(LifecycleTest, FrameRunsPhasesInDocumentedOrder) {
    Recorder* a = Make("a");
    a->StartCoroutine(Ticker("a"));
    ASSERT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.routine"}));
    g_events.clear();
    loop.RunFrame(0.02f); // exactly one fixed step
    // Start comes ahead of the first fixed step, physics follows FixedUpdate within the step, and
    // the coroutine resumes between Update and the tweens.
    const std::vector<std::string> expected = {"input",     "a.Start", "a.FixedUpdate", "physics", "a.Update",
                                               "a.routine", "tweens",  "a.LateUpdate",  "render",  "end"};
    EXPECT_EQ(g_events, expected);
}

TEST_F(LifecycleTest, FixedStepsAccumulate) {
    Make("a");
    struct Row { float dt; int steps; };
    // 0.01 + 0.01 makes one step on the second frame; 0.05 makes two and carries 0.01.
    const Row rows[] = {{0.01f, 0}, {0.01f, 1}, {0.05f, 2}, {0.01f, 1}, {0.0f, 0}};
    // The rows are not independent, since the loop keeps its remainder between them. The 0.01 left
    // by the 0.05 frame joins the next 0.01 to complete a step, which leaves nothing for the last
    // frame of zero length.
    for (const auto& row : rows) {
        loop.RunFrame(row.dt);
        EXPECT_EQ(loop.fixedStepsLastFrame(), row.steps) << "dt " << row.dt;
    }
}

TEST_F(LifecycleTest, ActivationDeliversEnableDisableAndAwakeOnce) {
    Recorder* parent = Make("p");
    Recorder* child = Make("c", parent->transform());
    child->gameObject()->SetActive(false);
    g_events.clear();

    parent->gameObject()->SetActive(false); // child already inactive: only the parent hears it
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable"}));
    g_events.clear();
    // Sets only the child's own flag. Its OnEnable has to wait until the parent is active too, and
    // then arrives after the parent's.
    child->gameObject()->SetActive(true); // still inactive in hierarchy
    EXPECT_TRUE(g_events.empty());
    parent->gameObject()->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));

    // An object created inactive wakes on its first activation only.
    auto* go = scene().CreateGameObject("late");
    // Switched off before the component is added, so AddComponent does not run Awake. The Awake
    // expected below, after the log is cleared, shows that it was held back until activation.
    go->SetActive(false);
    go->AddComponent<Recorder>("late");
    g_events.clear();
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.OnDisable", "late.OnEnable"}));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeFirstUpdateEvenAfterReenabling) {
    Recorder* a = Make("a");
    // Disabled before any frame, so the first RunFrame passes without starting it and Start is
    // still owed.
    a->SetEnabled(false);
    loop.RunFrame(0.001f);
    // Toggling on, off and on again gives a pending Start two chances to be queued. The count of
    // one below fails if each enable adds its own.
    a->SetEnabled(true);
    a->SetEnabled(false);
    a->SetEnabled(true);
    g_events.clear();
    loop.RunFrame(0.001f);
    loop.RunFrame(0.001f);
    int starts = 0, updates = 0;
    for (auto& e : g_events) {
        starts += e == "a.Start";
        updates += e == "a.Update";
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 2);
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndHandlesExpire) {
    Recorder* p = Make("p");
    Recorder* c = Make("c", p->transform());
    Ref<GameObject> parentRef(p->gameObject());
    Ref<Recorder> childRef(c);
    loop.RunFrame(0.001f);
    g_events.clear();

    // Only the parent is destroyed by name; the child has to go with it, which childRef and the
    // final object count of zero confirm.
    Destroy(p->gameObject());
    EXPECT_TRUE(parentRef); // still answers this frame
    loop.RunFrame(0.001f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    // No Update after the destroy call; OnDisable of both before either's OnDestroy.
    const std::vector<std::string> tail = {"render", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy", "end"};
    // Guards the iterator arithmetic below: with fewer than six entries, end() minus the tail size
    // would point before the beginning.
    ASSERT_GE(g_events.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(g_events.end() - long(tail.size()), g_events.end()), tail);
    for (auto& e : g_events) EXPECT_NE(e, "p.Update");
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPose) {
    auto* a = scene().CreateGameObject("a");
    auto* b = scene().CreateGameObject("b");
    a->transform()->SetPosition({1, 2, 3});
    a->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    b->transform()->SetPosition({5, 0, 0});
    // The local pose must be recomputed here. If b kept (5, 0, 0) as its local position, a's
    // position and its turn about y would apply on top and b would end up at y = 2 instead of 0.
    b->transform()->SetParent(a->transform());
    Vector3 p = b->transform()->position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_EQ(a->transform()->GetChild(0), b->transform());
    EXPECT_EQ(scene().Find("a/b"), b);
}

} // namespace

namespace {

// Borrows the vector it writes to. The log pointer must be set before any notification, because
// the handlers dereference it without a check.
class PauseListener : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnApplicationPause(bool p) override { log->push_back(p ? "pause" : "resume"); }
    void OnApplicationQuit() override { log->push_back("quit"); }
};

TEST_F(LifecycleTest, ApplicationEventsReachEnabledComponentsBeforeTheirFirstFrame) {
    std::vector<std::string> heard;
    auto* on = scene().CreateGameObject("on")->AddComponent<PauseListener>();
    on->log = &heard;
    // Writes to the same vector as the active listener, so an event wrongly delivered to the
    // inactive one would show up as a duplicate entry.
    auto* off = scene().CreateGameObject("off")->AddComponent<PauseListener>();
    off->log = &heard;
    off->gameObject()->SetActive(false);
    loop.NotifyPause(true); // before any frame: nothing has started yet
    loop.NotifyPause(false);
    loop.NotifyQuit();
    EXPECT_EQ(heard, (std::vector<std::string>{"pause", "resume", "quit"}));
}

// Samples the delta each callback sees. Keeping vectors rather than single values lets the test
// check how often each callback ran as well.
class ClockReader : public Component {
public:
    std::vector<float> startDt, fixedDt, updateDt;
    void Start() override { startDt.push_back(Time::deltaTime); }
    void FixedUpdate() override { fixedDt.push_back(Time::deltaTime); }
    void Update() override { updateDt.push_back(Time::deltaTime); }
};

TEST_F(LifecycleTest, DeltaTimeIsTheFixedStepInFixedUpdateAndThePhysicsStep) {
    auto* clock = scene().CreateGameObject("clock")->AddComponent<ClockReader>();
    std::vector<float> stepDt; // what the physics step and its events read
    // Captures a local by reference, so no frame may run once the test body ends until TearDown
    // has reset the engine.
    loop.Add(FramePhase::FixedStep, [&](float) { stepDt.push_back(Time::deltaTime); });
    loop.RunFrame(0.05f); // two fixed steps
    ASSERT_EQ(clock->fixedDt.size(), 2u);
    for (float dt : clock->fixedDt) EXPECT_FLOAT_EQ(dt, Time::fixedDeltaTime);
    ASSERT_EQ(stepDt.size(), 2u);
    for (float dt : stepDt) EXPECT_FLOAT_EQ(dt, Time::fixedDeltaTime);
    // Start ran ahead of the first step: it belongs to the frame.
    ASSERT_EQ(clock->startDt.size(), 1u);
    EXPECT_FLOAT_EQ(clock->startDt[0], 0.05f);
    ASSERT_EQ(clock->updateDt.size(), 1u);
    EXPECT_FLOAT_EQ(clock->updateDt[0], 0.05f);
    // The fixed value holds only during the steps; the frame's own delta is back in place before
    // Update and stays there after the frame.
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
}

} // namespace

namespace {

// Changes made mid-frame: each row acts on frame 2 from one place and lists what the target hears on
// frames 2 and 3 ("|" starts a frame). The actor is made before the target, so it comes first in every pass.
enum class From { PhysicsEvent, Update, Routine, LateUpdate };
// Activate switches the game object and Enable only the component; both need a target that was
// switched off after frame 1. Instantiate is the one act whose outcome is heard from a new object,
// "n", instead of "t".
enum class Act { Instantiate, Destroy, Deactivate, Activate, Enable, StartRoutine };

// Fires one action at one chosen point of frame 2. Each possible point calls Run with its own
// label, and Run ignores the labels that do not match.
class Actor : public Component {
public:
    From from = From::Update;
    std::function<void()> act;
    void Update() override { Run(From::Update); }
    void LateUpdate() override { Run(From::LateUpdate); }
    // Starts waiting before frame 1 and resumes once a frame, so it leaves the loop in the
    // coroutine slot of frame 2. This needs the frame count to start over for every table row.
    Routine Waiter() {
        while (Time::frameCount < 2) co_await NextFrame{};
        Run(From::Routine);
    }
    void Run(From where) {
        // The exchange empties act before the call, so the action happens at most once even if the
        // same point is reached again in the frame.
        if (where == from && Time::frameCount == 2 && act) std::exchange(act, nullptr)();
    }
};

class MidFrameTest : public LifecycleTest {
protected:
    // Reduces the log to one target's callbacks, with a bar for each "input" entry. For "t", the
    // entries input, t.Update, tweens, input become "| Update |". The test for a dot after the
    // name is what keeps "tweens" from matching "t".
    std::string Heard(const std::string& who) const {
        std::string out;
        for (const std::string& e : g_events) {
            if (e == "input") {
                out += out.empty() ? "|" : " |";
            } else if (e.size() > who.size() && e.compare(0, who.size(), who) == 0 && e[who.size()] == '.') {
                out += ' ';
                out.append(e, who.size() + 1);
            }
        }
        return out;
    }
};

// The outcome depends on which passes are already over. An object created in the physics step
// still gets Start and Update that frame but no FixedUpdate; one created during Update waits for
// frame 3. Destroy and Deactivate from Update both cost the target its Update, as the actor runs
// first, but a destroyed target's coroutine still resumes once while a deactivated one's does not.
TEST_F(MidFrameTest, ChangesMadeDuringAFrameFollowTheTable) {
    // The Update pass does not pick up a component that joins while it runs, so even activation
    // from the actor's Update leaves only LateUpdate for frame 2.
    const char* ACTIVATED_AFTER_UPDATE = "| OnEnable LateUpdate | FixedUpdate Update LateUpdate";
    const struct Row {
        Act act;
        From from;
        const char* heard;
    } rows[] = {
        {Act::Instantiate, From::PhysicsEvent, "| Awake OnEnable Start Update LateUpdate | FixedUpdate Update LateUpdate"},
        {Act::Instantiate, From::Update, "| Awake OnEnable | Start FixedUpdate Update LateUpdate"},
        {Act::Instantiate, From::Routine, "| Awake OnEnable | Start FixedUpdate Update LateUpdate"},
        {Act::Instantiate, From::LateUpdate, "| Awake OnEnable | Start FixedUpdate Update LateUpdate"},
        {Act::Destroy, From::PhysicsEvent, "| FixedUpdate routine OnDisable OnDestroy |"},
        {Act::Destroy, From::Update, "| FixedUpdate routine OnDisable OnDestroy |"},
        {Act::Destroy, From::Routine, "| FixedUpdate Update routine OnDisable OnDestroy |"},
        {Act::Destroy, From::LateUpdate, "| FixedUpdate Update routine OnDisable OnDestroy |"},
        {Act::Deactivate, From::PhysicsEvent, "| FixedUpdate OnDisable |"},
        {Act::Deactivate, From::Update, "| FixedUpdate OnDisable |"},
        {Act::Deactivate, From::Routine, "| FixedUpdate Update OnDisable |"},
        {Act::Deactivate, From::LateUpdate, "| FixedUpdate Update routine OnDisable |"},
        {Act::Activate, From::PhysicsEvent, "| OnEnable Update LateUpdate | FixedUpdate Update LateUpdate"},
        {Act::Activate, From::Update, ACTIVATED_AFTER_UPDATE},
        {Act::Activate, From::Routine, ACTIVATED_AFTER_UPDATE},
        {Act::Activate, From::LateUpdate, "| OnEnable | FixedUpdate Update LateUpdate"},
        {Act::Enable, From::PhysicsEvent, "| OnEnable Update LateUpdate | FixedUpdate Update LateUpdate"},
        {Act::Enable, From::Update, ACTIVATED_AFTER_UPDATE},
        {Act::Enable, From::Routine, ACTIVATED_AFTER_UPDATE},
        {Act::Enable, From::LateUpdate, "| OnEnable | FixedUpdate Update LateUpdate"},
        {Act::StartRoutine, From::PhysicsEvent, "| FixedUpdate routine Update LateUpdate | FixedUpdate Update routine LateUpdate"},
        {Act::StartRoutine, From::Update, "| FixedUpdate routine Update LateUpdate | FixedUpdate Update routine LateUpdate"},
        {Act::StartRoutine, From::Routine, "| FixedUpdate Update routine LateUpdate | FixedUpdate Update routine LateUpdate"},
        {Act::StartRoutine, From::LateUpdate, "| FixedUpdate Update routine LateUpdate | FixedUpdate Update routine LateUpdate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("act " + std::to_string(int(row.act)) + " from " + std::to_string(int(row.from)));
        // Called by hand so that each row gets a fresh engine, frame count and set of callbacks.
        // The matching TearDown drops the physics callback, which holds a pointer to this row's
        // actor.
        SetUp();
        auto* actor = scene().CreateGameObject("actor")->AddComponent<Actor>();
        actor->from = row.from;
        // Started before the target's Ticker so that it resumes first. That is why Deactivate from
        // Routine expects no "routine" entry on frame 2.
        actor->StartCoroutine(actor->Waiter());
        // The physics step's event delivery runs inside the fixed step, after FixedUpdate.
        loop.Add(FramePhase::FixedStep, [actor](float) { actor->Run(From::PhysicsEvent); });
        Recorder* t = Make("t");
        if (row.act == Act::Destroy || row.act == Act::Deactivate) t->StartCoroutine(Ticker("t"));
        loop.RunFrame(0.02f); // frame 1: everything starts; one fixed step a frame
        // Done after frame 1, so Awake and Start are already behind the target, and before the
        // clear, so its OnDisable is not heard. Only the effect of switching it back on remains.
        if (row.act == Act::Activate) t->gameObject()->SetActive(false);
        if (row.act == Act::Enable) t->SetEnabled(false);
        g_events.clear();
        // Set after frame 1 and captures row and t by reference; both outlive the two frames
        // below, which are the only ones that can call it.
        actor->act = [&] {
            switch (row.act) {
            case Act::Instantiate: Make("n"); break;
            case Act::Destroy: Destroy(t->gameObject()); break;
            case Act::Deactivate: t->gameObject()->SetActive(false); break;
            case Act::Activate: t->gameObject()->SetActive(true); break;
            case Act::Enable: t->SetEnabled(true); break;
            case Act::StartRoutine: t->StartCoroutine(Ticker("t")); break;
            }
        };
        loop.RunFrame(0.02f);
        loop.RunFrame(0.02f);
        EXPECT_EQ(Heard(row.act == Act::Instantiate ? "n" : "t"), row.heard);
        TearDown();
    }
}

} // namespace

namespace {

class Counts : public Component {
public:
    int updates = 0;
    // If the pass followed the list as it grew, this component would put itself back in front of
    // the pass on every call and the pass would never finish.
    void Update() override {
        ++updates;
        // Leaving and joining again inside the pass puts it at the end of the list: not a second call.
        SetEnabled(false);
        SetEnabled(true);
    }
};
// Overrides no callback, so it should appear in no phase list, however many are created.
class Still : public Component {};

TEST_F(LifecycleTest, UpdatePassesVisitOnlyEnabledActiveComponentsThatHaveThePhase) {
    std::vector<Counts*> counts;
    for (const char* name : {"c0", "c1", "c2", "c3"}) counts.push_back(scene().CreateGameObject(name)->AddComponent<Counts>());
    for (int i = 0; i < 3; ++i) scene().CreateGameObject("still")->AddComponent<Still>();
    counts[1]->gameObject()->SetActive(false); // a pooled piece
    counts[2]->SetEnabled(false);
    Destroy(counts[3]->gameObject());
    // The two are c0 and the destroyed c3; c1 is inactive and c2 disabled, so neither is listed.
    // After the next frame only c0 is left, and counts[3] must not be used again.
    EXPECT_EQ(scene().PhaseListSize(ComponentEvent::Update), 2u); // the doomed one stays until the frame ends
    loop.RunFrame(0.02f);
    EXPECT_EQ(scene().PhaseListSize(ComponentEvent::Update), 1u);
    EXPECT_EQ(scene().PhaseListSize(ComponentEvent::FixedUpdate), 0u);
    loop.RunFrame(0.02f);
    EXPECT_EQ(counts[0]->updates, 2);
    EXPECT_EQ(counts[1]->updates, 0);
    EXPECT_EQ(counts[2]->updates, 0);
    counts[1]->gameObject()->SetActive(true);
    counts[2]->SetEnabled(true);
    loop.RunFrame(0.02f);
    EXPECT_EQ(counts[1]->updates, 1);
    EXPECT_EQ(counts[2]->updates, 1);
    EXPECT_EQ(scene().PhaseListSize(ComponentEvent::Update), 3u);
}

// Works the answer out afresh from each object's own flag up to the root, as a reference to hold
// activeInHierarchy against after every change.
bool ActiveByWalk(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsSetActiveAndReparenting) {
    GameObject* root = scene().CreateGameObject("root");
    GameObject* mid = scene().CreateGameObject("mid", root->transform());
    GameObject* leaf = scene().CreateGameObject("leaf", mid->transform());
    // Steps build on one another, so their order matters. With root off and leaf detached, only
    // leaf is active; moving mid under leaf then makes mid active again, because its own flag was
    // left on.
    const struct Step {
        const char* what;
        std::function<void()> change;
        bool root, mid, leaf;
    } steps[] = {
        {"mid off", [&] { mid->SetActive(false); }, true, false, false},
        {"leaf to root", [&] { leaf->transform()->SetParent(root->transform()); }, true, false, true},
        {"leaf back under mid", [&] { leaf->transform()->SetParent(mid->transform()); }, true, false, false},
        {"root off, mid on", [&] { root->SetActive(false); mid->SetActive(true); }, false, false, false},
        {"root on", [&] { root->SetActive(true); }, true, true, true},
        {"leaf alone, root off", [&] { leaf->transform()->SetParent(nullptr); root->SetActive(false); }, false, false, true},
        {"mid under leaf", [&] { mid->transform()->SetParent(leaf->transform()); }, false, true, true},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(root->activeInHierarchy(), s.root) << s.what;
        EXPECT_EQ(mid->activeInHierarchy(), s.mid) << s.what;
        EXPECT_EQ(leaf->activeInHierarchy(), s.leaf) << s.what;
        for (GameObject* g : {root, mid, leaf}) EXPECT_EQ(g->activeInHierarchy(), ActiveByWalk(g)) << s.what;
    }
}

} // namespace

namespace {

class Ticks : public Component {
public:
    int updates = 0, lateUpdates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

TEST_F(LifecycleTest, AnObjectKeptAcrossLoadsKeepsItsUpdatesOncePerFrame) {
    // The index 0 loaded below is this scene, which relies on the reset having left the build list
    // empty.
    SceneManager::AddToBuild("One", [](Scene& s) { s.CreateGameObject("stays")->AddComponent<Ticks>(); });
    SceneManager::AddToBuild("Two", [](Scene& s) { s.CreateGameObject("other"); });
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(0));
    Ticks* kept = SceneManager::Find("stays")->GetComponent<Ticks>();
    SceneManager::DontDestroyOnLoad(kept->gameObject());
    loop.RunFrame(0.02f); // starts it
    SceneManager::LoadScene("Two");
    loop.RunFrame(0.02f); // the switch happens at the end of this frame
    // Taken after the switch, so the three frames that follow must add exactly three. A component
    // registered in two lists would add six, and one lost in the move would add none.
    const int before = kept->updates;
    for (int i = 0; i < 3; ++i) loop.RunFrame(0.02f);
    EXPECT_EQ(kept->updates - before, 3);
    EXPECT_EQ(kept->lateUpdates, kept->updates);
    // Ownership shows in the lists too: the kept component is in the persistent scene's list, and
    // the new scene has none because "other" carries no component.
    EXPECT_EQ(SceneManager::Persistent()->PhaseListSize(ComponentEvent::Update), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene()->PhaseListSize(ComponentEvent::Update), 0u);
}

// The save controller keeps itself across loads from its own Awake, while its scene is still being built:
// its updates belong to the scene that now owns it, before and after the first scene goes.
class KeepsItselfInAwake : public Ticks {
public:
    // Runs inside AddComponent, so the object changes scene before that call returns. Its Update
    // must be listed with the persistent scene, not with the one being built.
    void Awake() override { SceneManager::DontDestroyOnLoad(gameObject()); }
};

TEST_F(LifecycleTest, AnObjectKeptFromItsOwnAwakeUpdatesWithTheSceneThatKeepsIt) {
    SceneManager::AddToBuild("One", [](Scene& s) { s.CreateGameObject("keeper")->AddComponent<KeepsItselfInAwake>(); });
    SceneManager::AddToBuild("Two", [](Scene& s) { s.CreateGameObject("other"); });
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(0));
    // Checked before any frame runs, so the listing has to be right as soon as the load returns
    // and not be put right by a later pass.
    EXPECT_EQ(SceneManager::Persistent()->PhaseListSize(ComponentEvent::Update), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene()->PhaseListSize(ComponentEvent::Update), 0u);
    auto* kept = SceneManager::Find("keeper")->GetComponent<KeepsItselfInAwake>();
    loop.RunFrame(0.02f);
    SceneManager::LoadScene("Two");
    loop.RunFrame(0.02f);
    const int before = kept->updates;
    for (int i = 0; i < 3; ++i) loop.RunFrame(0.02f);
    EXPECT_EQ(kept->updates - before, 3);
    SceneManager::UnloadAll(); // unregistering it from the scene that owns it, not a stale list
}

} // namespace
