// The splash hands over to the next scene of the build: the shipped splash document and its fade run
// against a small stand-in for the game scene, frame by frame.
#include "sdk/core/AsyncSceneTransfer.h"
#include "sdk/core/TavlinSplash.h"

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UITypes.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace kw;
using Quillfen::AsyncSceneTransfer;
using Quillfen::TavlinSplash;
namespace fs = std::filesystem;

namespace {

// Simulated time per frame: the tests count frames, not wall-clock seconds, so 4 seconds is about
// 240 calls of Frame.
constexpr float FRAME = 1.0f / 60.0f;
constexpr const char* CANVAS = "Splash_Canvas";

// GoogleTest builds a new fixture for each test, so the folder, the log capture and the frame loop
// start afresh, while the engine and the assets path are global and have to be put back in
// TearDown.
class SplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        RegisterRenderTypes();
        RegisterUITypes();
        RegisterAnimTypes();
        Quillfen::RegisterSplashTypes();
        // The shipped splash and its fade; "Next" stands in for the game.
        fs::create_directories(assets.Path() / "Scenes");
        fs::create_directories(assets.Path() / "Resources" / "Anim");
        // Copies are used because Open may rewrite Splash.json with another target, which must not
        // touch the shipped document.
        fs::copy_file(fs::path(_assets) / "Scenes" / "Splash.json", assets.Path() / "Scenes" / "Splash.json");
        fs::copy_file(fs::path(_assets) / "Resources" / "Anim" / "Splash.json",
                      assets.Path() / "Resources" / "Anim" / "Splash.json");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a scene load can read it.
        std::ofstream(assets.Path() / "Scenes" / "Next.json")
            << R"({"name": "Next", "objects": [{"name": "Game Camera", "components": [{"type": "Camera"}]},
                                               {"name": "Marker"}]})";
        Application::SetAssetsPath(assets.Path().string());
    }
    void TearDown() override {
        Engine::Get().Reset();
        Application::SetAssetsPath(_assets);
    }
    // Loads the build list and opens its first scene, the splash, whose target is changed to target when
    // given.
    void Open(const std::vector<std::string>& scenes, std::optional<int> target = std::nullopt) {
        // This tests whether a target was given, not its value, so 0 and -1 are written too.
        // Without one the shipped target stays.
        if (target) {
            const std::string file = (assets.Path() / "Scenes" / "Splash.json").string();
            nlohmann::json doc = nlohmann::json::parse(std::ifstream(file));
            // The transfer is looked for on the second object of the splash document only, so that
            // object has to keep its place there.
            for (auto& c : doc["objects"][1]["components"])
                if (c["type"] == "AsyncSceneTransfer") c["_targetSceneIndex"] = *target;
            std::ofstream(file) << doc.dump();
        }
        nlohmann::json list = {{"scenes", scenes}};
        std::ofstream(assets.Path() / "Scenes" / "BuildList.json") << list.dump();
        std::string error;
        ASSERT_TRUE(
            SceneManager::LoadBuildList((assets.Path() / "Scenes" / "BuildList.json").string(), error))
            << error;
        // Index 0 is the first name in the list, so callers must put "Splash" first or the canvas
        // lookup below has nothing to find.
        ASSERT_TRUE(SceneManager::LoadSceneImmediate(0));
        splash = SceneManager::Find(CANVAS)->GetComponent<TavlinSplash>();
        ASSERT_NE(splash, nullptr);
        // Both pointers are plain and own nothing: they are good only while the canvas lives, so
        // tests use them before it is destroyed.
        transfer = splash->_sceneTransfer.Get();
    }
    std::string Active() const { return SceneManager::GetActiveScene()->Name(); }
    GameObject* Canvas() const { return SceneManager::Find(CANVAS); }
    void Frame() { loop.RunFrame(FRAME); }
    // Frames until the active scene is name, at most a number of seconds; false if it never is.
    bool RunUntil(const std::string& name, float seconds) {
        // The name is checked before each frame, so no frame runs if the scene is already active,
        // and a scene reached on the last permitted frame still counts.
        for (int i = 0; i < int(seconds / FRAME) && Active() != name; ++i)
            Frame();
        return Active() == name;
    }

    TempFolder assets;
    LogCapture log;
    FrameLoop loop;
    TavlinSplash* splash = nullptr;
    AsyncSceneTransfer* transfer = nullptr;

  private:
    // Read while the fixture is constructed, before SetUp points the application at the temporary
    // folder, so TearDown can restore it.
    std::string _assets = Application::assetsPath();
};

TEST_F(SplashTest, TheLogoFadesWhileTheNextSceneLoadsThenItTakesOverWithNoBareFrame) {
    Open({"Splash", "Next"});
    // A weak pointer does not keep the fade alive. It must already have another owner here, or it
    // would expire at the end of this statement, and its expiry at the end of the test shows that
    // the last owner let go.
    std::weak_ptr<const AnimatorController> fade = Resources::Load<AnimatorController>("Anim/Splash");
    ASSERT_FALSE(fade.expired());
    EXPECT_EQ(transfer->_asyncOp, nullptr) << "the load starts with the splash's first frame";

    // Values are copied out frame by frame because the canvas and the splash scene are gone by the
    // time they are judged.
    struct Seen {
        float time;
        std::string scene;
        bool canvas;
        float canvasAlpha;
    };
    std::vector<Seen> frames;
    for (int i = 0; i < int(4.0f / FRAME); ++i) {
        Frame();
        GameObject* canvas = Canvas();
        // An alpha of 0 is also recorded when there is no canvas, so the canvas flag has to be
        // checked before the alpha means anything.
        frames.push_back({float(Time::time), Active(), canvas != nullptr,
                          canvas ? canvas->GetComponent<CanvasGroup>()->alpha : 0.0f});
        // Whatever the moment, something is on screen: the splash's camera or the next scene's.
        Camera* camera = SceneManager::GetActiveScene()->FindObjectOfType<Camera>();
        ASSERT_TRUE(camera && camera->isActiveAndEnabled()) << "a bare frame at " << Time::time << " s";
        ASSERT_TRUE(Active() == "Splash" || Active() == "Next") << Active();
    }
    // Index of the first frame that no longer shows the splash. If frames 0 to 119 show it, this
    // ends at 120; if all do, it equals the size and the assertion below fails before anything is
    // indexed.
    size_t switched = 0;
    while (switched < frames.size() && frames[switched].scene == "Splash")
        ++switched;
    ASSERT_LT(switched, frames.size()) << "the next scene never took over";
    EXPECT_GT(frames[switched].time, 1.5f) << "activation is held while the logo shows";
    for (size_t k = switched; k < frames.size(); ++k)
        EXPECT_EQ(frames[k].scene, "Next");
    // The canvas, kept across the switch, still covers the first frame of the new scene, then goes.
    ASSERT_TRUE(frames[switched].canvas);
    EXPECT_GT(frames[switched].canvasAlpha, 0.9f);
    EXPECT_FALSE(frames.back().canvas) << "DestroyCanvas removed it from the new scene";
    // "Marker" exists only in Next.json, so finding it proves that the objects of the new scene
    // were loaded, not just its name.
    EXPECT_NE(SceneManager::Find("Marker"), nullptr);
    EXPECT_TRUE(fade.expired()) << "the splash's fade was unloaded once nothing used it";
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty()) << log.Joined();
}

// With two scenes the valid indices are 0 and 1, so -1 and 2 are the nearest invalid ones on
// either side. With the splash alone, 1 is already outside and there is nowhere to go.
TEST_F(SplashTest, AnIndexOutsideTheBuildIsReportedAndTheSceneAfterTheSplashLoadsInstead) {
    struct Case {
        const char* what;
        std::vector<std::string> scenes;
        int target;
        std::string endsOn;
    } cases[] = {{"-1", {"Splash", "Next"}, -1, "Next"},
                 {"the scene count", {"Splash", "Next"}, 2, "Next"},
                 {"far past the end", {"Splash", "Next"}, 1000, "Next"},
                 {"the count, with no scene after the splash", {"Splash"}, 1, "Splash"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one engine, so the scene the previous case ended on is dropped before
        // the list is loaded again.
        SceneManager::UnloadAll();
        // Takes over from the fixture's capture for this case only, so the count of exceptions
        // starts at zero each time.
        LogCapture capture;
        Open(c.scenes, c.target);
        for (int i = 0; i < int(4.0f / FRAME); ++i)
            Frame();
        auto exceptions = capture.AtLeast(LogLevel::Exception);
        // Exactly one: the bad index is reported once, not again on each of the frames that
        // follow.
        ASSERT_EQ(exceptions.size(), 1u) << capture.Joined();
        EXPECT_EQ(exceptions[0].message, AsyncSceneTransfer::INVALID_SCENE);
        EXPECT_EQ(Active(), c.endsOn);
        EXPECT_EQ(Canvas(), nullptr) << "the canvas goes either way";
    }
}

TEST_F(SplashTest, AFadeThatEndsBeforeTheLoadSwitchesWhenLoadingEnds) {
    Open({"Splash", "Next"});
    Frame(); // the load starts
    auto op = transfer->_asyncOp;
    ASSERT_NE(op, nullptr);
    // A premise of the test: were the load this far along already, ending the fade now would not
    // show that the switch waits for it.
    ASSERT_LT(op->progress, 0.9f);
    splash->OnFadeComplete(); // long before the animation would: the load is still under way
    int frames = 0;
    // The cap of 60 frames, one simulated second, makes a load that never ends fail the check
    // below instead of hanging the test.
    while (Active() == "Splash" && frames < 60) {
        EXPECT_FALSE(op->isDone);
        Frame();
        ++frames;
    }
    EXPECT_EQ(Active(), "Next");
    EXPECT_TRUE(op->isDone) << "the switch is the load's end";
    EXPECT_GT(frames, 0) << "loading takes its frames; the fade's end does not cut it short";
    EXPECT_NE(Canvas(), nullptr) << "the canvas is kept across the switch";
}

TEST_F(SplashTest, RemovingTheCanvasBeforeTheFadeEndsStillLetsTheNextSceneIn) {
    Open({"Splash", "Next"});
    Frame();
    splash->DestroyCanvas();
    // One second is less than the 1.5 seconds for which an undisturbed fade holds the switch back,
    // so arriving in time shows that removing the canvas released it.
    EXPECT_TRUE(RunUntil("Next", 1.0f)) << "the player is not left on an empty splash";
    EXPECT_EQ(Canvas(), nullptr);
}

} // namespace
