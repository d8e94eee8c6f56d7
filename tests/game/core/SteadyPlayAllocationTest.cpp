// Steady play allocates nothing on the main thread: pieces launched from the pool (for the first time or
// again), taps with their ripples and pulses, goals paying with floating texts, a cannon's volleys, and the
// HUD drawn by the null renderer. This binary counts the main thread's allocations to check it.
#include "game/machine/Bullet.h"
#include "game/machine/Cannon.h"
#include "game/machine/Spawner.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "tests/game/core/GameSceneFixture.h"

#include "tests/support/AllocationCount.h"

#include <algorithm>

namespace {

constexpr int W = 540, H = 960;

// What the measured frames log is counted here and not kept: the fixture's capture would store each line's
// text, allocations of the test and not of the game.
struct CountingLog : kw::LogHandler {
    int errors = 0;
    std::string first; // the first error, for the failure message
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view context) override {
        if (level < kw::LogLevel::Error) return;
        if (errors++ == 0) first = std::string(tag) + ": " + std::string(message) + " (" + std::string(context) + ")";
    }
};

class SteadyPlayAllocations : public game_test::GameSceneTest {
  protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        UseShippedAssets();
        kw::Audio::SetBackend(&audio);
        kw::RenderSystem::Instance().SetRenderer(&renderer);
        kw::UISystem::Instance().SetRenderer(&renderer);
        kw::Canvas::SetScreenSize(W, H);
        input.SetScreenSize(W, H);
        loop.Add(kw::FramePhase::Render, [](float) { kw::RenderSystem::Instance().Render(W, H); });
    }
    void TearDown() override {
        GameSceneTest::TearDown();
        kw::UISystem::Instance().SetRenderer(nullptr);
        kw::RenderSystem::Instance().SetRenderer(nullptr);
        kw::Audio::SetBackend(nullptr);
    }

    // 20 taps a second at 60 frames a second (a period of 3 frames): down on one frame, up on the next,
    // then frames without. Returns the allocations of each frame.
    std::vector<unsigned long long> Play(int frames, int period = 3) {
        std::vector<unsigned long long> made;
        made.reserve(std::size_t(frames));
        auto counting = std::make_shared<CountingLog>();
        const std::shared_ptr<kw::LogHandler> previous = kw::Log::SetHandler(counting);
        for (int f = 0; f < frames; ++f) {
            if (f % period == 0) input.TouchDown(0, {W * 0.5f, H * 0.5f});
            if (f % period == 1) input.TouchUp(0);
            const unsigned long long before = kw::test::AllocationsOnThisThread();
            Frame();
            made.push_back(kw::test::AllocationsOnThisThread() - before);
        }
        kw::Log::SetHandler(previous);
        EXPECT_EQ(counting->errors, 0) << "errors logged in steady play, the first: " << counting->first;
        return made;
    }

    kw::NullRenderer renderer;
    kw::NullAudioBackend audio{/*recordPlays=*/false}; // as the headless executable has it
};

// A piece's first launch makes its body; the pool made the piece, and the body's bookkeeping with it.
TEST_F(SteadyPlayAllocations, LaunchingPiecesFromThePoolAllocatesNothing) {
    Launch();
    game::Spawner* spawner = gm->_spawner.Get();
    ASSERT_NE(spawner, nullptr);
    Run(0.5f);
    // Two at a time, as a tap does, while the pool has them: first launches, then (once the machine has
    // given pieces back) launches of pieces that have been out before.
    auto launch = [&](int pieces) {
        unsigned long long made = 0;
        for (int n = 0; n < pieces; n += 2) {
            const unsigned long long before = kw::test::AllocationsOnThisThread();
            spawner->Spawn_Popcorn(2);
            made += kw::test::AllocationsOnThisThread() - before;
            Frame();
        }
        return made;
    };
    launch(2); // the first piece of its kind builds the shape every other one shares
    const int fresh = spawner->Waiting_Pool->childCount() - 40;
    ASSERT_GE(fresh, 200) << "the scene's spawner starts with a pool of its own";
    const long long released = spawner->Stats.Released;
    EXPECT_EQ(launch(fresh), 0u) << "allocations in " << fresh << " first launches";
    EXPECT_GE(spawner->Stats.Released - released, fresh);

    Run(10);
    const int again = spawner->Waiting_Pool->childCount() - 40;
    ASSERT_GE(again, 100) << "the machine gave pieces back";
    EXPECT_EQ(launch(again), 0u) << "allocations in " << again << " launches of pieces used before";
    EXPECT_EQ(spawner->Current_popcorn_count, spawner->Start_Pool_Size) << "the pool never had to grow";
}

TEST_F(SteadyPlayAllocations, TwentyTapsASecondWithPiecesPayingAllocateNothingOnceWarm) {
    Launch();
    game::Spawner* spawner = gm->_spawner.Get();
    ASSERT_NE(spawner, nullptr);
    // Long enough for the pools, caches and buffers to reach the size this rate needs: with a goal on each
    // of the machine's three roads, the most money texts rising at once comes later than with one.
    Play(60 * 40);
    const long long released = spawner->Stats.Released, paid = spawner->Stats.Paid;
    const long long texts = spawner->Stats.FloatingTexts;

    const std::vector<unsigned long long> made = Play(60 * 5);
    unsigned long long total = 0;
    for (unsigned long long n : made)
        total += n;
    EXPECT_EQ(total, 0u) << "allocations in " << made.size()
                         << " frames; the most in one frame: " << *std::max_element(made.begin(), made.end());
    // The frames measured were steady play, not a quiet machine.
    EXPECT_GE(spawner->Stats.Released - released, 100);
    EXPECT_GE(spawner->Stats.Paid - paid, 50);
    EXPECT_GE(spawner->Stats.FloatingTexts - texts, 5);
}

// Every release fires a volley; once the first bullets are spent, the volleys fire them again. The cannon
// stands alone in the scene, so what the frames make is its own and its bullets'.
TEST_F(SteadyPlayAllocations, ACannonAtFourTapsASecondAllocatesNothingOnceItsFirstBulletsAreSpent) {
    kw::GameObject* go = kw::SceneManager::GetActiveScene()->CreateGameObject("Cannon");
    go->transform()->SetPosition({0, 12, 0});
    kw::SceneManager::GetActiveScene()->CreateGameObject("Muzzle", go->transform())->transform()->SetLocalPosition(
        {0, 0, 1});
    auto* cannon = go->AddComponent<game::Cannon>();
    cannon->Max_Bullet_Count = 2;
    cannon->Shoot_Interval = 0.15f;
    const auto bullets = [] {
        std::vector<kw::GameObject*> out;
        for (kw::GameObject* b : kw::SceneManager::GetActiveScene()->RootObjects())
            if (b->GetComponent<game::Bullet>()) out.push_back(b);
        return out;
    };
    Play(int(60 * (game::Bullet::LIFETIME + 3)), 15); // long enough for bullets to be spent
    const std::vector<kw::GameObject*> warm = bullets();
    ASSERT_TRUE(std::any_of(warm.begin(), warm.end(), [](kw::GameObject* b) { return !b->activeSelf(); }))
        << "no bullet was spent";

    const std::vector<unsigned long long> made = Play(60 * 5, 15);
    unsigned long long total = 0;
    for (unsigned long long n : made)
        total += n;
    EXPECT_EQ(total, 0u) << "allocations in " << made.size()
                         << " frames; the most in one frame: " << *std::max_element(made.begin(), made.end());
    const std::vector<kw::GameObject*> now = bullets();
    EXPECT_EQ(now.size(), warm.size()) << "new bullets were made";
    // Fired in these 5 s (2 a release, 4 releases a second) and still flying: spent ones fired again.
    EXPECT_GE(std::count_if(now.begin(), now.end(), [](kw::GameObject* b) { return b->activeSelf(); }), 30);
}

// Later stages count in thousands and beyond, and the HUD writes its counters every frame: the sums'
// texts are short, so making them must not allocate.
TEST(MoneyTextAllocations, SumsOfEverySizeFormatWithoutAllocating) {
    struct Case {
        double sum;
        int style;
        const char* text;
    };
    const Case cases[] = {{950, 0, "950"}, {12345, 0, "12.3K"}, {9.87e8, 1, "987M"}, {4.25e15, 0, "4.3"}, {-2.5e6, 0, "-2.5M"}};
    for (const auto& c : cases) {
        std::string text;
        const unsigned long long before = kw::test::AllocationsOnThisThread();
        for (int i = 0; i < 100; ++i)
            text = game::GameManager::ToCurrencyString(c.sum, c.style);
        EXPECT_EQ(kw::test::AllocationsOnThisThread() - before, 0u) << c.sum;
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << c.sum << " reads " << text;
    }
}

} // namespace
