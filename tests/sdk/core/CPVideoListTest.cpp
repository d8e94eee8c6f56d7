// The cross-promotion list the game ships, and damaged copies of it: each is read or refused naming its
// file, and a button given what was read either plays a clip or says why it cannot. Nothing may crash.
#include "sdk/core/CPVideoList.h"
#include "sdk/core/CPButton.h"

#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

#include "support/LogCapture.h"
#include "support/SettingsDamage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kw;
using Quillfen::CPButton;
using Quillfen::CPVideoList;
using Quillfen::VideoAndUrl;

namespace {

class CPVideoListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        RenderSystem::Instance().SetRenderer(&renderer);
        Audio::SetBackend(&audio);
    }
    void TearDown() override {
        Engine::Get().Reset();
        Application::SetAssetsPath(_assets);
    }
    NullRenderer renderer;
    NullAudioBackend audio;
    TempFolder dir;
    std::string _assets = Application::assetsPath();
};

} // namespace

TEST_F(CPVideoListTest, EveryShippedEntryHasAStoreLinkAndAClipThatLoads) {
    auto lookup = Resources::LoadOne<CPVideoList>("");
    ASSERT_TRUE(lookup.Found()) << Resources::LastError();
    EXPECT_EQ(lookup.paths, std::vector<std::string>{CPVideoList::RESOURCE_NAME});
    ASSERT_EQ(lookup.record->count(), 3);
    for (const VideoAndUrl& e : lookup.record->list) {
        std::string error;
        EXPECT_NE(VideoClip::Load(e.videoClip, error), nullptr) << e.name << ": " << error;
        ASSERT_TRUE(e.bundleID()) << e.name;
        EXPECT_NE(*e.bundleID(), Application::identifier()) << e.name << " promotes another game";
        EXPECT_TRUE(Application::IsOpenableUrl(e.url())) << e.name;
        EXPECT_GT(e.weight, 0) << e.name;
    }
}

TEST_F(CPVideoListTest, DamagedListsAreRefusedOrGiveAButtonThatPlaysOrSaysWhyNot) {
    nlohmann::json good = test::ShippedDocument(CPVideoList::RESOURCE_NAME);
    // The shipped clips, so the entries that survive the damage play.
    std::filesystem::create_directories(dir.Path() / "Resources");
    std::filesystem::create_symlink(std::filesystem::path(_assets) / "Resources" / "Video",
                                    dir.Path() / "Resources" / "Video");
    int played = 0;
    test::DamagedRounds<CPVideoList>(dir.Path(), good, 600, [&](std::shared_ptr<CPVideoList> list) {
        EXPECT_LE(list->count(), 3);
        SceneManager::UnloadAll();
        LogCapture capture;
        GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("CP_Button");
        go->SetActive(false);
        go->AddComponent<UI::RawImage>();
        auto* player = go->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->muted = true;
        go->AddComponent<UI::Button>();
        go->AddComponent<CPButton>()->_videoList = list;
        go->SetActive(true);
        if (player->isPlaying()) {
            ++played;
            return;
        }
        // Not playing: every entry was removed, or the clip drawn would not load; either is in the log.
        EXPECT_FALSE(capture.AtLeast(LogLevel::Warning).empty()) << list->count() << " entries";
    });
    EXPECT_GT(played, 60) << "most damage leaves a list that still plays";
}
