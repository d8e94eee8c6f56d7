#include "platform/video/VideoPlayer.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UITypes.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoTypes.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kw;
namespace fs = std::filesystem;

namespace {

// A resource path without extension; ShippedClipBytes adds .mp4 to reach the file itself.
constexpr const char* CLIP = "Video/PopPile";

class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        Attach();
    }
    // The backends and types a fresh engine needs again after a reset.
    void Attach() {
        RenderSystem::Instance().SetRenderer(&renderer);
        Audio::SetBackend(&audio);
        RegisterUITypes();
        RegisterVideoTypes();
    }
    // The reset comes while the renderer and audio members are still alive, and the asset path
    // goes back to the shipped folder for the next test.
    void TearDown() override {
        Engine::Get().Reset();
        Application::SetAssetsPath(_assets);
    }
    // Autoplay is off unless asked for, so a test chooses the moment its clip starts. Each call
    // points image at the newest player's RawImage; a test with two players can no longer reach
    // the first one through it.
    VideoPlayer* MakePlayer(const std::string& clip, bool playOnAwake = false) {
        GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("Screen");
        image = go->AddComponent<UI::RawImage>();
        auto* p = go->AddComponent<VideoPlayer>();
        p->playOnAwake = playOnAwake;
        p->clip = clip;
        return p;
    }
    // At 60 steps a second and 24 clip frames a second, 5 steps make 2 clip frames: Run(30) is 0.5
    // s, or 12 frames.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            loop.RunFrame(1.0f / 60);
    }
    // A copy of the shipped assets' clip folder in a temp folder, with extra files written in.
    void UseTempAssets() {
        // The folder starts with no clips in it, so a test writes each one it needs. The cache is
        // emptied as well, or a clip loaded earlier under the same name could stand in for the new
        // file.
        fs::create_directories(dir.Path() / "Resources" / "Video");
        Application::SetAssetsPath(dir.Path().string());
        VideoClip::ClearCache();
    }
    std::string ShippedClipBytes() {
        // Reads from the saved shipped path and not the current one, so it works before and after
        // UseTempAssets.
        std::ifstream in(fs::path(_assets) / "Resources" / (std::string(CLIP) + ".mp4"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteClip(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.Path() / "Resources" / "Video" / (name + ".mp4"), std::ios::binary) << bytes;
    }
    NullRenderer renderer;
    NullAudioBackend audio;
    FrameLoop loop;
    TempFolder dir;
    UI::RawImage* image = nullptr;
    // Taken when the fixture is constructed, before a test can change the path, so that TearDown
    // has the original to restore.
    const std::string _assets = Application::assetsPath();
};

} // namespace

// The three clips the cross-promotion list uses, made by scripts/make-video-clips.sh.
TEST_F(VideoPlayerTest, ShippedClipsLoadWithTheirPicturesAndSound) {
    for (const char* name : {"Video/PopPile", "Video/StrollTown", "Video/GemSpin"}) {
        std::string error;
        auto clip = VideoClip::Load(name, error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_EQ(clip->width(), 270) << name;
        EXPECT_EQ(clip->height(), 480) << name;
        EXPECT_DOUBLE_EQ(clip->frameRate(), 24) << name;
        EXPECT_EQ(clip->frameCount(), 72) << name;
        ASSERT_TRUE(clip->audio().IsValid()) << name;
        // 72 frames at 24 a second last 3.0 s, and the sound has to match that to within 0.1 s.
        EXPECT_NEAR(clip->audio().Length(), 3.0, 0.1) << name;
        EXPECT_LT(fs::file_size(clip->file()), 400u * 1024) << name;
        EXPECT_EQ(VideoClip::Load(name, error), clip) << "loaded once, shared";
    }
}

TEST_F(VideoPlayerTest, FramesFollowGameTimeAndLoopWithTheirSound) {
    VideoPlayer* p = MakePlayer(CLIP);
    ASSERT_TRUE(p->Play());
    EXPECT_EQ(p->frame(), 0);
    ASSERT_TRUE(image->liveTexture.IsValid());
    Image first = p->currentImage();
    EXPECT_EQ(first.width, 270);
    EXPECT_EQ(audio.Plays().size(), 1u);

    Run(30); // half a second: frame 12
    EXPECT_EQ(p->frame(), 12);
    EXPECT_NE(p->currentImage().rgba, first.rgba) << "the picture moves";
    Image atHalf = p->currentImage();

    Run(150); // 3 s in: the second pass starts at the first picture again, and its sound with it
    EXPECT_NEAR(p->time(), 3.0, 1e-6);
    // The frame number counts on across passes and does not wrap: 3.0 s x 24 = 72. The picture is
    // the one at 72 % 72 = 0, hence equal to the first.
    EXPECT_EQ(p->frame(), 72);
    EXPECT_EQ(p->currentImage().rgba, first.rgba);
    EXPECT_EQ(audio.Plays().size(), 2u);
    Run(30);
    EXPECT_EQ(p->currentImage().rgba, atHalf.rgba) << "the same moment of the next pass, the same picture";

    // A second player of the same clip at the same game time shows the same picture: no dependence on
    // how fast the decoding thread ran.
    VideoPlayer* q = MakePlayer(CLIP);
    // The first player is still running, half a second into its second pass; the new one starts at
    // its own time 0 and has to reach the same picture after 0.5 s.
    ASSERT_TRUE(q->Play());
    Run(30);
    EXPECT_EQ(q->currentImage().rgba, atHalf.rgba);
}

TEST_F(VideoPlayerTest, PauseHoldsThePictureStopRewindsAndAClipThatDoesNotLoopEnds) {
    VideoPlayer* p = MakePlayer(CLIP);
    ASSERT_TRUE(p->Play());
    Run(30);
    p->Pause();
    EXPECT_TRUE(p->isPaused());
    Image held = p->currentImage();
    // A full second passes while paused, yet the frame stays at 12. The 30 steps after resuming
    // then add 12 more, which gives 24.
    Run(60);
    EXPECT_EQ(p->frame(), 12);
    EXPECT_EQ(p->currentImage().rgba, held.rgba);
    EXPECT_EQ(audio.PlayingVoices(), 0) << "the sound pauses too";
    ASSERT_TRUE(p->Play());
    EXPECT_EQ(audio.PlayingVoices(), 1);
    Run(30);
    EXPECT_EQ(p->frame(), 24) << "going on from where it was";

    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->time(), 0);
    EXPECT_FALSE(image->liveTexture.IsValid()) << "the image shows its own texture again";
    EXPECT_EQ(audio.PlayingVoices(), 0);

    p->isLooping = false;
    ASSERT_TRUE(p->Play());
    // 200 steps are about 3.33 s, past the 3 s clip. Without looping the number stops at 71, the
    // last of the 72 frames counted from 0.
    Run(200);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->frame(), 71) << "it rests on its last picture";

    p->SetClip("Video/GemSpin");
    ASSERT_TRUE(p->Play());
    EXPECT_EQ(p->loadedClip()->resourcePath(), "Video/GemSpin");
    // Disabling the player stops it.
    p->SetEnabled(false);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(VideoPlayerTest, MissingAndDamagedClipsAreReportedWithTheFileAndNothingCrashes) {
    std::string good = ShippedClipBytes();
    // Makes sure that the 2000 bytes kept for Head really are a cut and not the whole clip.
    ASSERT_GT(good.size(), 10000u);
    UseTempAssets();
    WriteClip("Empty", "");
    WriteClip("Text", "this is not a video\n");
    WriteClip("Head", good.substr(0, 2000)); // the index is cut off
    std::string noise = good;
    // Changes one byte in seven over the whole file, so the damage reaches both the index and the
    // picture data while the size stays the same.
    for (size_t i = 0; i < noise.size(); i += 7)
        noise[i] = char(noise[i] ^ 0x5a);
    WriteClip("Noise", noise);
    struct Case {
        const char* clip;
        // Text that the one logged error has to contain; for a bad file it is at least the file
        // name.
        const char* says;
    };
    const Case cases[] = {
        {"Video/Missing", "Missing.mp4: missing"},
        {"Video/Empty", "Empty.mp4"},
        {"Video/Text", "Text.mp4"},
        {"Video/Head", "Head.mp4"},
        {"Video/Noise", "Noise.mp4"},
        {"../Video/Outside", "not a resource path"},
    };
    for (const Case& c : cases) {
        VideoPlayer* p = MakePlayer(c.clip);
        LogCapture capture;
        EXPECT_FALSE(p->Play()) << c.clip;
        // The second attempt fails too but adds no error: the log must hold exactly one after both
        // calls, so retrying a broken clip does not flood it.
        EXPECT_FALSE(p->Play()) << c.clip;
        auto errors = capture.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.clip << "\n" << capture.Joined();
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].message;
        EXPECT_EQ(errors[0].context, "Screen:VideoPlayer");
        EXPECT_FALSE(image->liveTexture.IsValid());
        // A player whose clip failed must also get through ordinary frames.
        Run(2);
    }
}

// The index is whole but the pictures stop half way: the clip plays what there is, without a crash.
TEST_F(VideoPlayerTest, AClipCutShortPlaysWhatItHas) {
    std::string good = ShippedClipBytes();
    UseTempAssets();
    WriteClip("Cut", good.substr(0, good.size() / 2));
    VideoPlayer* p = MakePlayer("Video/Cut");
    LogCapture capture;
    // Either outcome is accepted: Play refuses the file and the log names it, or it starts and the
    // checks below apply.
    if (!p->Play()) {
        EXPECT_NE(capture.Joined().find("Cut.mp4"), std::string::npos) << capture.Joined();
        return;
    }
    // 5 s goes well past the clip's 3 s, so the player meets the end of the data. It may log one
    // error at most, not one per frame, and still has a picture to show.
    Run(300);
    EXPECT_LE(capture.AtLeast(LogLevel::Error).size(), 1u) << capture.Joined();
    EXPECT_FALSE(p->currentImage().IsEmpty());
}

// The next test in the same process has its own asset folder: after a reset, a clip read from the folder
// before (now gone) is read again from the folder in use.
TEST_F(VideoPlayerTest, AfterAResetAClipIsReadFromTheAssetFolderInUse) {
    UseTempAssets();
    // Uses the same resource path as the shipped clip, so a cached copy that survived the reset
    // would be found under it and point to the deleted folder.
    WriteClip("PopPile", ShippedClipBytes());
    ASSERT_TRUE(MakePlayer(CLIP)->Play());
    Engine::Get().Reset();
    fs::remove_all(dir.Path() / "Resources");
    Application::SetAssetsPath(_assets);
    // The reset dropped the backends and types that SetUp attached, so they are attached again
    // before a new player is made.
    Attach();
    VideoPlayer* p = MakePlayer(CLIP);
    LogCapture capture;
    EXPECT_TRUE(p->Play()) << capture.Joined();
    ASSERT_NE(p->loadedClip(), nullptr);
    // The three parent steps strip the file name, Video and Resources, which leaves the asset
    // root.
    EXPECT_EQ(fs::path(p->loadedClip()->file()).parent_path().parent_path().parent_path(), fs::path(_assets));
}

TEST_F(VideoPlayerTest, ADocumentSetsUpAPlayerThatStartsOnItsOwn) {
    UseTempAssets();
    WriteClip("Clip", ShippedClipBytes());
    // The document does not set playOnAwake, so the player has to start through its default.
    std::ofstream(dir.Path() / "Resources" / "Screen.json") << R"({"name": "Screen", "components": [
        {"type": "RectTransform"}, {"type": "RawImage"},
        {"type": "VideoPlayer", "clip": "Video/Clip", "volume": 0.5, "muted": true}]})";
    GameObject* go = Resources::Instantiate("Screen");
    ASSERT_NE(go, nullptr) << Resources::LastError();
    auto* p = go->GetComponent<VideoPlayer>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_TRUE(go->GetComponent<UI::RawImage>()->liveTexture.IsValid());
    ASSERT_FALSE(audio.Plays().empty());
    // A muted clip still starts a sound, at volume 0 in spite of the 0.5 in the document.
    EXPECT_FLOAT_EQ(audio.Plays().back().volume, 0.0f) << "muted";
    // Hidden, it stops; shown again, it starts from the beginning.
    for (int i = 0; i < 30; ++i)
        loop.RunFrame(1.0f / 60);
    // The 30 steps before this brought the clip to frame 12, so the 0 after showing it again
    // proves a restart and not a resume.
    go->SetActive(false);
    EXPECT_FALSE(p->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->frame(), 0);
    // Drops the Screen document, which came from the temp folder, so that it does not stay cached
    // for later tests.
    Resources::ClearCache();
}

// Without a renderer (a headless run) the clip decodes nothing, yet its clock, its frame numbers across
// loops, its end and its sound's restarts are those of a player on screen. A renderer that comes later
// gets the picture of the moment the clock has reached.
TEST_F(VideoPlayerTest, WithoutARendererTheClockRunsAsOnScreenAndNothingIsDecoded) {
    for (bool looping : {true, false}) {
        SetUp();
        size_t sounds = audio.Plays().size();
        VideoPlayer* onScreen = MakePlayer(CLIP);
        onScreen->isLooping = looping;
        ASSERT_TRUE(onScreen->Play());
        std::vector<long long> shown;
        for (int i = 0; i < 250; ++i) {
            Run(1);
            shown.push_back(onScreen->frame());
        }
        const size_t soundsOnScreen = audio.Plays().size() - sounds;
        const bool playingOnScreen = onScreen->isPlaying();

        SetUp();
        RenderSystem::Instance().SetRenderer(nullptr);
        sounds = audio.Plays().size();
        VideoPlayer* headless = MakePlayer(CLIP);
        headless->isLooping = looping;
        ASSERT_TRUE(headless->Play());
        for (int i = 0; i < 250; ++i) {
            Run(1);
            ASSERT_EQ(headless->frame(), shown[size_t(i)]) << "frame " << i << (looping ? "" : ", not looping");
        }
        EXPECT_EQ(headless->isPlaying(), playingOnScreen);
        EXPECT_EQ(audio.Plays().size() - sounds, soundsOnScreen) << "the sound restarts with each loop";
        EXPECT_TRUE(headless->currentImage().IsEmpty()) << "nothing decoded";
        EXPECT_FALSE(image->liveTexture.IsValid());
    }

    // The picture a renderer arriving mid-play shows is the one on screen at that moment.
    SetUp();
    VideoPlayer* reference = MakePlayer(CLIP);
    ASSERT_TRUE(reference->Play());
    Run(30);
    const Image atHalf = reference->currentImage();
    SetUp();
    RenderSystem::Instance().SetRenderer(nullptr);
    VideoPlayer* late = MakePlayer(CLIP);
    ASSERT_TRUE(late->Play());
    Run(29);
    RenderSystem::Instance().SetRenderer(&renderer);
    Run(1);
    EXPECT_EQ(late->frame(), 12);
    EXPECT_EQ(late->currentImage().rgba, atHalf.rgba);
    EXPECT_TRUE(image->liveTexture.IsValid());
}
