// The game's HUD carries the cross-promotion button: it plays a clip of the list, nothing of the HUD
// covers it, and a press and release on it opens the store page of the game on screen.
#include "tests/game/core/GameSceneFixture.h"

#include "platform/input/PointerEvent.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "platform/video/VideoPlayer.h"
#include "sdk/core/CPButton.h"

#include <span>

namespace game_test {
namespace {

class CrossPromotionOnHudTest : public GameSceneTest {
  protected:
    // The base set-up comes first. The opener collects each address in place of a browser, and
    // returning true reports it as opened.
    void SetUp() override {
        GameSceneTest::SetUp();
        kw::Canvas::SetScreenSize(540, 960);
        kw::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The opener captured this fixture, so it is removed before the fixture is destroyed; a later
    // call would otherwise reach a dead object.
    void TearDown() override {
        kw::Application::SetUrlOpener(nullptr);
        GameSceneTest::TearDown();
    }
    // Down and Up go in as two separate calls with the same pointer and position, like a tap that
    // spans two frames.
    void Press(kw::Vector2 at) {
        for (auto type : {kw::PointerEventType::Down, kw::PointerEventType::Up}) {
            kw::PointerEvent e{type, 0, at};
            kw::UISystem::Instance().ProcessPointers(std::span<const kw::PointerEvent>(&e, 1));
        }
    }
    std::vector<std::string> opened;
};

TEST_F(CrossPromotionOnHudTest, TheButtonPlaysAClipOfTheListAndATapOpensThatGamesPage) {
    Launch();
    Frame();
    kw::GameObject* go = kw::SceneManager::Find("Main_Canvas/CP_Button");
    ASSERT_NE(go, nullptr) << "the HUD has the cross-promotion button";
    auto* cp = go->GetComponent<Quillfen::CPButton>();
    ASSERT_NE(cp, nullptr);
    ASSERT_TRUE(cp->_videoList) << log.Joined();
    // The entry is looked up through the button's own index, so the test holds whichever clip was
    // picked.
    const Quillfen::VideoAndUrl& shown = (*cp->_videoList)[cp->_mediaIndex];
    kw::VideoPlayer* player = cp->_vp.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->clip, shown.videoClip);
    EXPECT_TRUE(player->muted) << "the clip does not talk over the game";

    kw::GameObject* frame = kw::SceneManager::Find("Main_Canvas/CP_Button/Frame");
    ASSERT_NE(frame, nullptr);
    kw::UIRect rect;
    ASSERT_TRUE(kw::UISystem::Instance().ScreenRect(*frame->transform(), rect));
    const kw::Vector2 centre = rect.Center();
    // The topmost element at the centre has to be the Frame child, not merely something inside the
    // button.
    EXPECT_EQ(kw::UISystem::Instance().HitTest(centre), frame) << "no other HUD element covers it";
    Press(centre);
    // One tap must open exactly one page; stopping here on a mismatch also protects the access to
    // opened[0].
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], shown.androidUrl);
}

} // namespace
} // namespace game_test
