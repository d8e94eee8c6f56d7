#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include "tests/platform/ui/UITestFixture.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

TEST_F(UITest, AnchorsPivotAndScaleGiveScreenRects) {
    // Every expected number below rests on this factor: 540 x 960 points make a canvas of 1080 x
    // 1920 units.
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-5);
    // The first five fields go to Element in this order. Size is added to the span between the
    // anchors, so it is the whole size only when both anchors coincide: in the stretched case 1080
    // - 80 = 1000 units, or 500 points.
    struct Case {
        Vector2 aMin, aMax, pos, size, pivot;
        UIRect expected; // screen points
    };
    const Case cases[] = {
        // centred 200 x 100 units -> 100 x 50 points around the screen centre
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f}, {220, 455, 100, 50}},
        // top-right corner, pivot at its own top-right, 20 units in
        {{1, 1}, {1, 1}, {-20, -20}, {100, 100}, {1, 1}, {480, 900, 50, 50}},
        // stretched across the bottom with 40 units of margin each side
        {{0, 0}, {1, 0}, {0, 60}, {-80, 120}, {0.5f, 0.5f}, {20, 0, 500, 60}},
    };
    for (const auto& c : cases) {
        GameObject* go = Element("e", canvasGo, c.aMin, c.aMax, c.pos, c.size, c.pivot);
        go->AddComponent<UI::Image>();
        UIRect r;
        ASSERT_TRUE(UISystem::Instance().ScreenRect(*go->GetComponent<UI::Image>(), r));
        EXPECT_NEAR(r.x, c.expected.x, 0.01);
        EXPECT_NEAR(r.y, c.expected.y, 0.01);
        EXPECT_NEAR(r.width, c.expected.width, 0.01);
        EXPECT_NEAR(r.height, c.expected.height, 0.01);
    }
    // A parent's scale works about its pivot and carries to the children.
    GameObject* panel = Element("panel", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    // Centred 50 units in from the panel's lower left corner, the child covers units 0 to 100 of
    // the panel and so shares its left edge.
    GameObject* child = Element("child", panel, {0, 0}, {0, 0}, {50, 50}, {100, 100});
    child->AddComponent<UI::Image>();
    panel->transform()->SetLocalScale({2, 2, 1});
    UIRect r;
    ASSERT_TRUE(UISystem::Instance().ScreenRect(*child->GetComponent<UI::Image>(), r));
    // Doubled, the panel is 800 units or 400 points wide, so its left edge lies 200 points left of
    // the centre at 270. The child starts there, and its 100 units become 200, or 100 points.
    EXPECT_NEAR(r.x, 270 - 200 + 0, 0.01); // panel spans 70..470 points once doubled
    EXPECT_NEAR(r.width, 100, 0.01);
}

// A screen of another shape than the reference: the blend crops a tall phone's sides, the expand mode keeps
// the whole reference in view and gives the extra room to the long side.
TEST_F(UITest, ExpandKeepsTheWholeReferenceOnScreensOfAnyShape) {
    struct Case {
        float w, h;
        int mode;
        Vector2 root; // the canvas in canvas units
    };
    const Case cases[] = {
        {540, 960, Canvas::MATCH_BLEND, {1080, 1920}},      {540, 960, Canvas::MATCH_EXPAND, {1080, 1920}},
        {412, 915, Canvas::MATCH_EXPAND, {1080, 2398.5f}},  // a 20:9 phone
        {960, 540, Canvas::MATCH_EXPAND, {3413.3f, 1920}},  // a landscape window
        {412, 915, Canvas::MATCH_BLEND, {966.3f, 2146.0f}}, // the sides cut off
    };
    for (const Case& c : cases) {
        Canvas::SetScreenSize(c.w, c.h);
        canvas->screenMatchMode = c.mode;
        const UIRect r = canvas->RootRect();
        EXPECT_NEAR(r.width, c.root.x, 1.0f) << c.w << "x" << c.h << " mode " << c.mode;
        EXPECT_NEAR(r.height, c.root.y, 1.0f) << c.w << "x" << c.h << " mode " << c.mode;
    }
}

TEST_F(UITest, ClickNeedsPressAndReleaseOnTheTopmostInteractableButton) {
    GameObject* under = Element("under", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    under->AddComponent<UI::Image>();
    auto* underBtn = under->AddComponent<UI::Button>();
    GameObject* top = Element("top", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    top->AddComponent<UI::Image>();
    auto* btn = top->AddComponent<UI::Button>();
    int clicks = 0, underClicks = 0;
    btn->onClick.AddListener([&] { ++clicks; });
    underBtn->onClick.AddListener([&] { ++underClicks; });

    // The top button covers x 245 to 295 and the lower one 170 to 370, so x 310 hits only the
    // lower one and (10, 10) misses both.
    const Vector2 centre{270, 480}, offTop{270 + 40, 480}, outside{10, 10};
    Press(0, centre, PointerEventType::Down);
    EXPECT_TRUE(btn->pressed());
    Press(0, centre, PointerEventType::Up);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(underClicks, 0); // covered by the top button

    Press(0, centre, PointerEventType::Down);
    Press(0, outside, PointerEventType::Up); // released elsewhere: no click
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(btn->pressed());

    Press(0, centre, PointerEventType::Down);
    Press(0, centre, PointerEventType::Canceled); // the system took the touch: no click either
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(btn->pressed());

    Press(1, offTop, PointerEventType::Down); // outside the top button, inside the lower one
    Press(1, offTop, PointerEventType::Up);
    EXPECT_EQ(underClicks, 1);

    btn->interactable = false;
    Press(0, centre, PointerEventType::Down);
    Press(0, centre, PointerEventType::Up);
    EXPECT_EQ(clicks, 1);

    // The button's own flag is restored first, so that only the group on its ancestor can be what
    // stops the next click.
    btn->interactable = true;
    canvasGo->AddComponent<CanvasGroup>()->interactable = false;
    Press(0, centre, PointerEventType::Down);
    Press(0, centre, PointerEventType::Up);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, OverlayQuadsCarryFillAlphaAndUnchangedTextIsNotLaidOutAgain) {
    GameObject* gauge = Element("gauge", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto* img = gauge->AddComponent<UI::Image>();
    img->type = 3;
    img->fillMethod = 4;
    img->fillAmount = 0.25f;
    GameObject* label = Element("label", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {600, 120});
    auto* text = label->AddComponent<UI::Text>();
    text->text = "添加爆米花";
    canvasGo->AddComponent<CanvasGroup>()->alpha = 0.5f;

    RenderFrame frame;
    frame.width = 540;
    frame.height = 960;
    UISystem::Instance().Emit(frame);
    // One quad for each element, in the order they were created: the gauge, then the label.
    ASSERT_EQ(frame.overlay.size(), 2u);
    EXPECT_EQ(frame.overlay[0].fill, OverlayQuad::Fill::Radial360);
    EXPECT_NEAR(frame.overlay[0].fillAmount, 0.25f, 1e-6);
    // The group's alpha of 0.5 reaches the gauge through the canvas, though the image's own colour
    // was never changed.
    EXPECT_NEAR(frame.overlay[0].color.a, 0.5f, 1e-6);
    EXPECT_TRUE(frame.overlay[1].texture.IsValid());

    // Read after the first Emit, which has already laid the label out; the five repeats must add
    // nothing to it.
    uint64_t layouts = UISystem::Instance().TextLayouts();
    for (int i = 0; i < 5; ++i) {
        frame.overlay.clear();
        UISystem::Instance().Emit(frame);
    }
    EXPECT_EQ(UISystem::Instance().TextLayouts(), layouts);
    text->text = "1➜2.1";
    frame.overlay.clear();
    UISystem::Instance().Emit(frame);
    // Exactly one more: the new string costs a single layout, and the untouched gauge adds none.
    EXPECT_EQ(UISystem::Instance().TextLayouts(), layouts + 1);
}

// A headless frame has no renderer: the texts a drawn frame would lay out are laid out, at its sizes,
// and only those (not one under an inactive parent, nor one faded out); with a renderer the pass leaves
// the texts to the drawn frame.
TEST_F(UITest, WithoutARendererTheShownTextsAreLaidOutAsADrawnFrameWouldLayThemOut) {
    GameObject* shown = Element("shown", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {600, 120});
    auto* text = shown->AddComponent<UI::Text>();
    text->text = "添加爆米花";
    GameObject* fitted = Element("fitted", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 80});
    auto* fit = fitted->AddComponent<UI::Text>();
    fit->text = "收入 12.5K";
    fit->resizeTextForBestFit = true;
    GameObject* panel = Element("panel", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
    GameObject* hidden = Element("hidden", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 80});
    hidden->AddComponent<UI::Text>()->SetText("hidden");
    panel->SetActive(false);
    GameObject* faded = Element("faded", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {300, 80});
    auto* gone = faded->AddComponent<UI::Text>();
    gone->text = "faded";
    gone->color.a = 0;

    RenderFrame frame;
    frame.width = 540;
    frame.height = 960;
    const uint64_t beforeDrawn = UISystem::Instance().TextLayouts();
    UISystem::Instance().Emit(frame);
    const uint64_t drawnLayouts = UISystem::Instance().TextLayouts() - beforeDrawn;
    EXPECT_EQ(drawnLayouts, 2u);
    UISystem::Instance().LayOutTexts(540);
    EXPECT_EQ(UISystem::Instance().TextLayouts() - beforeDrawn, drawnLayouts) << "a renderer draws them";

    UISystem::Instance().SetRenderer(nullptr);
    const uint64_t before = UISystem::Instance().TextLayouts();
    UISystem::Instance().LayOutTexts(540);
    EXPECT_EQ(UISystem::Instance().TextLayouts() - before, drawnLayouts);
    for (int i = 0; i < 3; ++i)
        UISystem::Instance().LayOutTexts(540);
    EXPECT_EQ(UISystem::Instance().TextLayouts() - before, drawnLayouts) << "unchanged texts are kept";
    text->text = "添加爆米花 x2";
    UISystem::Instance().LayOutTexts(540);
    EXPECT_EQ(UISystem::Instance().TextLayouts() - before, drawnLayouts + 1);
    panel->SetActive(true);
    UISystem::Instance().LayOutTexts(540);
    EXPECT_EQ(UISystem::Instance().TextLayouts() - before, drawnLayouts + 2) << "shown again, laid out";

    // A renderer again: the texts laid out without pixels are not handed to it, they are drawn afresh.
    UISystem::Instance().SetRenderer(&renderer);
    frame.overlay.clear();
    UISystem::Instance().Emit(frame);
    for (const OverlayQuad& q : frame.overlay)
        EXPECT_TRUE(q.texture.IsValid());
    EXPECT_EQ(frame.overlay.size(), 3u);
}

} // namespace
