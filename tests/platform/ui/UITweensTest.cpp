// UI tweens move, size, fill, tint and fade elements, and end with their element.
#include "platform/ui/UITweens.h"
#include "platform/engine/Scene.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UITestFixture.h"

#include <functional>

using namespace kw;

namespace {

// Runs UI tween shortcuts on one 100 x 100 panel and checks their values half way and at the end,
// then what becomes of them when their target goes. SetUp centres the panel under the canvas built
// by the base fixture and adds the image and group that the tweens act on. No frame loop runs
// here: time passes when a test calls Update on the shared tween manager.
class UITweensTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        go = Element("panel", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
        rt = go->GetComponent<RectTransform>();
        image = go->AddComponent<UI::Image>();
        group = go->AddComponent<CanvasGroup>();
    }
    GameObject* go = nullptr;
    RectTransform* rt = nullptr;
    UI::Image* image = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(UITweensTest, EachShortcutReachesHalfwayAndTheEnd) {
    struct Case {
        const char* name;
        std::function<TweenHandle()> start;
        std::function<float()> read;
        // The cases share one panel, so from is what an earlier case left behind: anchored x
        // starts at the 417 that anchored position ended on, and anchored y at its -40. Reordering
        // the cases breaks these numbers.
        float from, to;
    };
    image->fillAmount = 0;
    const Case cases[] = {
        {"anchored position",
         [&] {
             return UITweens::DOAnchorPos(rt, {417, -40}, 1);
         },
         [&] { return go->transform()->localPosition().x; }, 0, 417},
        {"anchored x", [&] { return UITweens::DOAnchorPosX(rt, 200, 1); },
         [&] { return Vector2(rt->anchoredPosition).x; }, 417, 200},
        {"anchored y", [&] { return UITweens::DOAnchorPosY(rt, 60, 1); },
         [&] { return go->transform()->localPosition().y; }, -40, 60},
        {"size",
         [&] {
             return UITweens::DOSizeDelta(rt, {300, 50}, 1);
         },
         [&] { return rt->sizeDelta.x; }, 100, 300},
        {"fill", [&] { return UITweens::DOFillAmount(image, 1, 1); }, [&] { return image->fillAmount; }, 0,
         1},
        {"colour",
         [&] {
             return UITweens::DOColor(image, {0, 1, 0, 1}, 1);
         },
         [&] { return image->color.r; }, 1, 0},
        {"graphic alpha", [&] { return UITweens::DOFade(image, 0.2f, 1); }, [&] { return image->color.a; }, 1,
         0.2f},
        {"group alpha", [&] { return UITweens::DOFade(group, 0, 1); }, [&] { return group->alpha; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Linear easing makes the half-way value the plain mean: for anchored x, (417 + 200) / 2 =
        // 308.5. The second step reaches 1.1 s, past the 1 s duration, so the value has to stop on
        // its target.
        c.start().SetEase(Ease::Linear);
        Tweens::Manager().Update(0.5f);
        EXPECT_NEAR(c.read(), (c.from + c.to) * 0.5f, 1e-3);
        Tweens::Manager().Update(0.6f);
        EXPECT_NEAR(c.read(), c.to, 1e-4);
        EXPECT_EQ(Tweens::Manager().Count(), 0);
    }
}

TEST_F(UITweensTest, PositionTweensEndWithTheTransformOthersWithTheirComponent) {
    UITweens::DOAnchorPosX(rt, 417, 1);
    UITweens::DOFillAmount(image, 0, 1);
    // A count of 1 shows that the position tween is filed under the transform and the fill tween
    // is not.
    EXPECT_EQ(Tweens::Kill(go->transform()), 1);
    EXPECT_EQ(Tweens::Kill(image), 1);

    UITweens::DOAnchorPos(rt, {417, 0}, 1);
    UITweens::DOFade(group, 0, 1);
    Tweens::Manager().Update(0.1f);
    scene().Destroy(go);
    scene().FlushDestroyed();
    Tweens::Manager().Update(0.1f); // must not touch the freed element
    EXPECT_EQ(Tweens::Manager().Count(), 0);
}

} // namespace
