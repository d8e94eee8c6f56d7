// The cross-promotion button: which entries survive, the weighted draw, playback with focus and
// visibility, and the tap that opens the link of the game on screen.
#include "sdk/core/CPButton.h"

#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UITypes.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoTypes.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace kw;
using Quillfen::CPButton;
using Quillfen::CPVideoList;
using Quillfen::VideoAndUrl;

namespace {

const std::string STORE = "https://play.google.com/store/apps/details?id=";

// Builds an entry that survives pruning unless an argument spoils it. Without a url the link comes
// from the name: "a" gives the store address with com.quillfen.a. The optional keeps "not given"
// apart from an empty link, which the pruning test passes on purpose.
VideoAndUrl Entry(const std::string& name, float weight = 1, const std::string& clip = "Video/PopPile",
                  std::optional<std::string> url = std::nullopt) {
    VideoAndUrl e;
    e.name = name;
    e.videoClip = clip;
    e.weight = weight;
    e.androidUrl = url ? *url : STORE + "com.quillfen." + name;
    return e;
}

class CPButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        // A fixed seed makes the weighted draws the same on each run.
        Random::InitState(1234);
        RenderSystem::Instance().SetRenderer(&renderer);
        Audio::SetBackend(&audio);
        RegisterUITypes();
        RegisterVideoTypes();
        // Records the link instead of opening it; returning true tells the caller that it was
        // opened.
        Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The url opener captures this fixture, so it must be taken out before the fixture is gone.
    // The assets path is put back because one test points it at an empty temporary folder.
    void TearDown() override {
        Engine::Get().Reset();
        Application::SetUrlOpener(nullptr);
        Application::SetAssetsPath(_assets);
    }

    // The button as a scene has it: a raw image with a video player and a child button. With no list, the
    // button loads "VideoList" itself.
    CPButton* Make(std::vector<VideoAndUrl> entries, bool withList = true, bool withPlayer = true) {
        player = nullptr;
        GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("CP_Button");
        // Inactive while it is put together, so the button starts only once the image, player,
        // child button and list are all there.
        go->SetActive(false);
        go->AddComponent<UI::RawImage>();
        if (withPlayer) {
            player = go->AddComponent<VideoPlayer>();
            // With automatic play off, a clip that plays was started by the button.
            player->playOnAwake = false;
            player->muted = true;
        }
        GameObject* tap = SceneManager::GetActiveScene()->CreateGameObject("Tap", go->transform());
        tap->AddComponent<UI::Image>();
        button = tap->AddComponent<UI::Button>();
        auto* cp = go->AddComponent<CPButton>();
        if (withList) {
            // The button gets the same record, not a copy, so its pruning and sorting can be read
            // back through list.
            list = std::make_shared<CPVideoList>();
            list->list = std::move(entries);
            cp->_videoList = list;
        }
        // Activation sets the button going: when Make returns, the list is already pruned and
        // sorted and the first clip chosen.
        go->SetActive(true);
        return cp;
    }
    // Reads the list that Make handed over, so it needs an earlier Make with withList true; before
    // that, list is null.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : list->list)
            out.push_back(e.name);
        return out;
    }
    void Frame() { loop.RunFrame(1.0f / 60); }

    LogCapture log;
    NullRenderer renderer;
    NullAudioBackend audio;
    FrameLoop loop;
    std::shared_ptr<CPVideoList> list;
    VideoPlayer* player = nullptr;
    UI::Button* button = nullptr;
    std::vector<std::string> opened;

  private:
    // Read while the fixture is constructed, before SetUp or a test body can change the path.
    std::string _assets = Application::assetsPath();
};

struct PruneCase {
    const char* what;
    std::vector<VideoAndUrl> entries;
    std::vector<std::string> kept; // in the order the draw walks them
    std::vector<std::string> warnings;
};

TEST_F(CPButtonTest, EntriesForThisGameOrWithoutLinkClipOrWeightAreRemovedAndTheRestSortedHeaviestFirst) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::string self = Application::identifier();
    // The link ending in ".lite&hl=en" also begins with this game's own link, so comparing
    // beginnings alone would wrongly remove it. The id has to match as a whole, up to the next
    // parameter or the end.
    const std::vector<PruneCase> cases = {
        {"this game's own link",
         {Entry("a"), Entry("self", 1, "Video/GemSpin", STORE + self), Entry("b")},
         {"a", "b"},
         {"[TAVLIN] Removing self because it is targeting this game"}},
        {"this game's link with more parameters",
         {Entry("self", 1, "Video/GemSpin", STORE + self + "&hl=en"), Entry("a")},
         {"a"},
         {"[TAVLIN] Removing self because it is targeting this game"}},
        {"another game's link with more parameters stays",
         {Entry("other", 1, "Video/GemSpin", STORE + self + ".lite&hl=en")},
         {"other"},
         {}},
        {"no store link",
         {Entry("a"), Entry("nolink", 1, "Video/GemSpin", "")},
         {"a"},
         {"[TAVLIN] Removing nolink because it does not contain store url or video"}},
        {"no clip",
         {Entry("noclip", 1, ""), Entry("a")},
         {"a"},
         {"[TAVLIN] Removing noclip because it does not contain store url or video"}},
        {"weights of 0, below 0 and too large to be a number",
         {Entry("zero", 0), Entry("a"), Entry("negative", -2), Entry("huge", inf)},
         {"a"},
         {"[TAVLIN] Removing huge because its weight is not a positive number",
          "[TAVLIN] Removing negative because its weight is not a positive number",
          "[TAVLIN] Removing zero because its weight is not a positive number"}},
        {"heaviest first, equal weights in the order edited",
         {Entry("a", 1), Entry("b", 3), Entry("c", 0.5f), Entry("d", 3), Entry("e", 1.4f), Entry("f", 1)},
         {"b", "d", "e", "a", "f", "c"},
         {}},
    };
    for (const PruneCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the button of the case before, so Make starts from an empty scene.
        SceneManager::UnloadAll();
        LogCapture capture;
        Make(c.entries);
        // In the sorting case e (1.4) must come before a (1) although it was edited later; a
        // weight difference cut to a whole number would leave a in front. b and d, both 3, keep
        // their order.
        EXPECT_EQ(Names(), c.kept);
        std::vector<std::string> warnings;
        for (auto& l : capture.AtLeast(LogLevel::Warning))
            warnings.push_back(l.message);
        // The order counts as well. The weight case is edited as zero, a, negative, huge, and its
        // warnings start with huge and end with zero, so entries are removed from the back of the
        // list.
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    }
}

TEST_F(CPButtonTest, WithEveryEntryRemovedTheButtonLogsAndIsGone) {
    Make({Entry("self", 1, "Video/PopPile", STORE + Application::identifier()), Entry("noclip", 1, "")});
    GameObject* go = SceneManager::Find("CP_Button");
    ASSERT_NE(go, nullptr);
    auto errors = log.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << log.Joined();
    EXPECT_EQ(errors[0].message, CPButton::NO_ENTRY_ERROR);
    EXPECT_FALSE(player->isPlaying());
    // Destruction takes effect during a frame, which is why the object could still be found above.
    Frame();
    EXPECT_EQ(SceneManager::Find("CP_Button"), nullptr) << "the button's object is destroyed";
}

TEST_F(CPButtonTest, MissingListOrPlayerLeavesNoButtonAndAWarning) {
    TempFolder empty; // no "VideoList" among these resources
    Application::SetAssetsPath(empty.Path().string());
    struct Case {
        const char* what;
        bool withList, withPlayer;
        const char* warning;
    } cases[] = {{"no list", false, true, "No cross-promotion list"},
                 {"no video player", true, false, "No video player"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneManager::UnloadAll();
        // A list loaded earlier could otherwise come from the cache, and the empty folder would
        // never be looked at.
        Resources::ClearCache();
        LogCapture capture;
        Make({Entry("a")}, c.withList, c.withPlayer);
        auto warnings = capture.AtLeast(LogLevel::Warning);
        bool found = false;
        for (auto& l : warnings)
            found |= l.message.find(c.warning) != std::string::npos;
        EXPECT_TRUE(found) << capture.Joined();
        Frame();
        EXPECT_EQ(SceneManager::Find("CP_Button"), nullptr);
    }
}

TEST_F(CPButtonTest, TheListIsLoadedByNameAndItsPruningIsSharedByTheProcess) {
    auto* cp = Make({}, /*withList=*/false);
    auto shared = Resources::Load<CPVideoList>(CPVideoList::RESOURCE_NAME);
    ASSERT_NE(shared, nullptr);
    // Loading by name gives back the record the button already holds, so what one button prunes is
    // gone for later users of the list too.
    EXPECT_EQ(cp->_videoList, shared) << "the button uses the one loaded record";
    ASSERT_EQ(shared->count(), 3);
    EXPECT_EQ((*shared)[0].name, "Gem Spin") << "the heaviest of the shipped list comes first";
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(CPButtonTest, WeightsOneToThreeAreShownOneToThree) {
    auto* cp = Make({Entry("a", 1), Entry("b", 3)});
    // Fixes what the indices below mean: 0 is b with weight 3, 1 is a with weight 1.
    ASSERT_EQ(Names(), (std::vector<std::string>{"b", "a"}));
    // Seeded again because Make has already used up a draw, so the counts do not depend on how
    // many it took.
    Random::InitState(99);
    int shown[2] = {0, 0};
    // The standard deviation is the root of 40000 * 0.75 * 0.25, about 87, so the tolerance of 400
    // is more than four deviations wide.
    constexpr int DRAWS = 40000;
    for (int i = 0; i < DRAWS; ++i) {
        ASSERT_TRUE(cp->DrawMediaIndex());
        ASSERT_TRUE(cp->_mediaIndex == 0 || cp->_mediaIndex == 1);
        ++shown[cp->_mediaIndex];
    }
    // b (first after the sort) three quarters of the time: 30000 of 40000, give or take a few hundred.
    EXPECT_NEAR(shown[0], DRAWS * 3 / 4, 400);
    EXPECT_NEAR(shown[1], DRAWS / 4, 400);
}

TEST_F(CPButtonTest, EveryDrawInTheRangeLandsOnAnEntry) {
    auto* cp = Make({Entry("a", 1), Entry("b", 3)}); // sorted: b (3), a (1)
    // The weights are laid end to end: b takes draws from 0 up to but not including 3, a takes
    // those from 3 on. So 2.999 gives 0 and 3.0 gives 1, and a draw at or just above the total of
    // 4 stays on the last entry.
    struct Case {
        float r;
        int entry;
    } cases[] = {{0.0f, 0},
                 {2.999f, 0},
                 {3.0f, 1},
                 {3.999f, 1},
                 {4.0f, 1}, // the total itself: the last entry, not the previous clip again
                 {std::nextafter(4.0f, 5.0f), 1}};
    for (const Case& c : cases)
        EXPECT_EQ(cp->EntryForDraw(c.r), c.entry) << "draw " << c.r;
    // Set to a known value first, to show that a failed draw on the empty list leaves the index as
    // it was.
    cp->_mediaIndex = 0;
    cp->_videoList->list.clear();
    EXPECT_EQ(cp->EntryForDraw(0), -1);
    EXPECT_FALSE(cp->DrawMediaIndex());
    EXPECT_EQ(cp->_mediaIndex, 0);
}

TEST_F(CPButtonTest, HidingOrLosingFocusStopsTheClipAndComingBackDrawsAgain) {
    auto* cp = Make(
        {Entry("a", 1, "Video/PopPile"), Entry("b", 1, "Video/StrollTown"), Entry("c", 1, "Video/GemSpin")});
    // Looks up the index at each call, so it follows every new draw.
    auto onScreen = [&] { return (*list)[cp->_mediaIndex].videoClip; };
    ASSERT_TRUE(player->isPlaying()) << "shown: playing";
    EXPECT_EQ(player->clip, onScreen());

    struct Step {
        const char* what;
        std::function<void()> act;
        // Whether the clip must be playing one frame after the step.
        bool playing;
    } steps[] = {
        {"focus lost", [&] { loop.NotifyFocus(false); }, false},
        {"focus back", [&] { loop.NotifyFocus(true); }, true},
        {"hidden", [&] { cp->gameObject()->SetActive(false); }, false},
        {"shown again", [&] { cp->gameObject()->SetActive(true); }, true},
    };
    // Two of the four steps bring the button back, so eight rounds collect sixteen indices. With
    // three equal weights, all sixteen agree by chance about once in 3^15, or 14 million, runs.
    std::vector<int> drawn;
    for (int round = 0; round < 8; ++round)
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.act();
            Frame();
            EXPECT_EQ(player->isPlaying(), s.playing);
            if (s.playing) {
                EXPECT_EQ(player->clip, onScreen());
                drawn.push_back(cp->_mediaIndex);
            }
        }
    // Each return draws again: over sixteen returns among three games the one shown changes.
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn.front()), long(drawn.size()));
}

TEST_F(CPButtonTest, ATapOpensTheLinkOfTheGameOnScreen) {
    auto* cp = Make(
        {Entry("a", 1, "Video/PopPile"), Entry("b", 1, "Video/StrollTown"), Entry("c", 1, "Video/GemSpin")});
    for (int i = 0; i < 6; ++i) {
        cp->ShuffleVideo();
        button->onClick.Invoke();
        // Exactly one link per tap: a second click listener would open two and break the count in
        // the first round.
        ASSERT_EQ(opened.size(), size_t(i + 1));
        EXPECT_EQ(opened.back(), (*list)[cp->_mediaIndex].androidUrl);
        EXPECT_EQ(player->clip, (*list)[cp->_mediaIndex].videoClip) << "the link is the clip's game";
    }
}

TEST_F(CPButtonTest, LinksThatAreNotWebOrStoreLinksAreRefusedNamingTheEntry) {
    struct Case {
        std::string url;
        bool opens;
    } cases[] = {{"https://play.google.com/store/apps/details?id=com.quillfen.a", true},
                 {"http://example.com/a", true},
                 {"market://details?id=com.quillfen.a", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"intent://scan/#Intent;scheme=zxing;end", false},
                 {"ftp://example.com/a", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SceneManager::UnloadAll();
        opened.clear();
        LogCapture capture;
        // An entry with a refused scheme still passes the pruning; the refusal comes at the tap.
        // Were it pruned, the list would be empty and an error would be logged beside the warning,
        // so the count of one below would fail.
        Make({Entry("Odd Game", 1, "Video/PopPile", c.url)});
        button->onClick.Invoke();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // This takes in errors as well as warnings, so a link that opens must leave neither.
        auto warnings = capture.AtLeast(LogLevel::Warning);
        if (c.opens) {
            EXPECT_TRUE(warnings.empty()) << capture.Joined();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << capture.Joined();
        EXPECT_NE(warnings[0].message.find("Odd Game"), std::string::npos) << warnings[0].message;
    }
}

} // namespace
