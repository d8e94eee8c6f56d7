// HUD texts that change every frame (a money counter, a timer) settle to no allocations: the layout, the
// bitmap and the atlas place of an old string are reused for the new one. This binary counts the main
// thread's allocations to check it.
#include "platform/render/RenderFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayoutCache.h"
#include "tests/platform/ui/UITestFixture.h"

#include "tests/support/AllocationCount.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace kw;

namespace {

class TextAllocations : public UITest {
  protected:
    UI::Text* AddText(Vector2 pos, Vector2 size) {
        auto* t = Element("text", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size)->AddComponent<UI::Text>();
        t->text.reserve(64); // the game's own strings keep their storage too
        return t;
    }
    void DrawFrame() {
        frame.width = 540;
        frame.height = 960;
        frame.cameras.clear();
        frame.overlay.clear();
        UISystem::Instance().Emit(frame);
    }
    RenderFrame frame;
};

TEST_F(TextAllocations, TextsThatChangeEveryFrameAllocateNothingOnceWarm) {
    // Plain, rich text with colour and size tags, best fit, and wrapped Chinese over two lines.
    UI::Text* counter = AddText({0, 600}, {400, 90});
    UI::Text* rich = AddText({0, 400}, {500, 90});
    UI::Text* fitted = AddText({0, 200}, {300, 80});
    fitted->resizeTextForBestFit = true;
    fitted->resizeTextMinSize = 12;
    fitted->resizeTextMaxSize = 70;
    UI::Text* wrapped = AddText({0, -100}, {260, 200});
    wrapped->fontSize = 36;
    UI::Text* still = AddText({0, -400}, {400, 90});
    still->text = "商店";

    auto step = [&](int i) {
        // Numbers of four digits: a string longer than any before grows the layout's storage once, as it
        // should; here every frame is steady.
        auto n = [i](int k) { return 1000 + i * k % 9000; };
        char buf[96];
        std::snprintf(buf, sizeof buf, "%d.%dK", n(1), i % 10);
        counter->text.assign(buf);
        std::snprintf(buf, sizeof buf, "<color=#FFD700>+%d</color> <size=30>x%d</size>", n(7), i % 5 + 1);
        rich->text.assign(buf);
        std::snprintf(buf, sizeof buf, "收入 %d/秒", n(13));
        fitted->text.assign(buf);
        std::snprintf(buf, sizeof buf, "升级机器 需要 %d 金币", n(101));
        wrapped->text.assign(buf);
        DrawFrame();
    };
    // Long enough for the first strings to go stale and their storage to be taken by later ones.
    const int warm = int(TextLayoutCache::REUSE_AFTER_FRAMES) * 6;
    for (int i = 0; i < warm; ++i)
        step(i);
    const size_t quads = frame.overlay.size();
    ASSERT_GE(quads, 5u) << "every text is drawn";

    const unsigned long long before = kw::test::AllocationsOnThisThread();
    for (int i = warm; i < warm + 300; ++i)
        step(i);
    EXPECT_EQ(kw::test::AllocationsOnThisThread() - before, 0u)
        << "allocations in 300 frames of changing texts";
    EXPECT_EQ(frame.overlay.size(), quads);
}

} // namespace
