// How the UI turns into draw calls and geometry: one atlas for the whole HUD, sliced corners that keep
// their size, masks that cut what lies outside them.
#include "platform/engine/Scene.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/TextureAtlas.h"
#include "platform/ui/BuiltinSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/UITestFixture.h"

#include <string>

using namespace kw;

namespace {

class UIDrawing : public UITest {
  protected:
    RenderFrame Frame() {
        RenderFrame frame;
        frame.width = 540;
        frame.height = 960;
        UISystem::Instance().Emit(frame);
        return frame;
    }
    // Draw calls of the frame as the renderer would issue them.
    uint32_t DrawCalls(const RenderFrame& frame) {
        renderer.Render(frame);
        return renderer.Stats().drawCalls;
    }
};

TEST_F(UIDrawing, AWholeHudOfTextsSpritesAndPanelsIsOneDrawCall) {
    // Six buttons, each a rounded face with a shadow, a coin icon, a label and a changing price.
    std::vector<UI::Text*> prices;
    for (int i = 0; i < 6; ++i) {
        float y = -700 + float(i) * 260;
        GameObject* shadow = Element("shadow", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y - 8}, {700, 220});
        shadow->AddComponent<UI::Image>()->sprite = BuiltinSprites::SHADOW;
        GameObject* face = Element("face", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {680, 200});
        auto* img = face->AddComponent<UI::Image>();
        img->sprite = BuiltinSprites::ROUNDED;
        img->type = 1;
        Element("coin", face, {0, 0.5f}, {0, 0.5f}, {80, 0}, {90, 90})->AddComponent<UI::Image>()->sprite =
            BuiltinSprites::CIRCLE;
        Element("band", face, {0, 0}, {1, 0}, {0, 20}, {-40, 8})->AddComponent<UI::Image>();
        auto* label = Element("label", face, {0, 0.5f}, {1, 1}, {0, 0}, {0, 0})->AddComponent<UI::Text>();
        label->text = "添加爆米花 " + std::to_string(i);
        auto* price = Element("price", face, {0, 0}, {1, 0.5f}, {0, 0}, {0, 0})->AddComponent<UI::Text>();
        price->text = std::to_string(100 * (i + 1));
        prices.push_back(price);
    }
    RenderFrame frame = Frame();
    ASSERT_GT(frame.overlay.size(), 6u * 6);
    EXPECT_EQ(DrawCalls(frame), 1u);
    // Prices change every frame in play; they stay in the same draw.
    for (int f = 0; f < 5; ++f) {
        for (auto* p : prices)
            p->text = std::to_string(f * 1000 + 7);
        EXPECT_EQ(DrawCalls(Frame()), 1u);
    }
}

TEST_F(UIDrawing, APoolOfTextsShownInTurnNeverOverflowsTheAtlas) {
    // Forty large pooled texts (floating money), four on screen at a time: together they are twice
    // the atlas, so places of texts that went out of sight must be given back.
    std::vector<GameObject*> pool;
    for (int i = 0; i < 40; ++i) {
        GameObject* go = Element("Floating_Money", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {float(i % 4) * 10, 0}, {1000, 600});
        go->AddComponent<UI::Text>()->text = std::string("+").append(std::to_string(1000 + i));
        go->SetActive(false);
        pool.push_back(go);
    }
    for (int group = 0; group < 10; ++group) {
        for (int k = 0; k < 4; ++k)
            pool[size_t(group * 4 + k)]->SetActive(true);
        for (int f = 0; f < UISystem::IDLE_TEXT_FRAMES + 40; ++f) {
            RenderFrame frame = Frame();
            ASSERT_EQ(frame.overlay.size(), 4u);
            if (f % 40 == 0) {
                ASSERT_EQ(DrawCalls(frame), 1u) << "group " << group;
            }
        }
        for (int k = 0; k < 4; ++k)
            pool[size_t(group * 4 + k)]->SetActive(false);
    }
    EXPECT_EQ(UISystem::Instance().TexturesOutsideAtlas(), 0u);
    // A text seen again comes back from its kept bitmap, without being laid out again.
    uint64_t layouts = UISystem::Instance().TextLayouts();
    pool[0]->SetActive(true);
    EXPECT_EQ(DrawCalls(Frame()), 1u);
    EXPECT_EQ(UISystem::Instance().TextLayouts(), layouts);
}

TEST_F(UIDrawing, ManyTextsShowingTheSameStringShareOnePlaceInTheAtlas) {
    // A burst of floating "+1"s: sixty large texts on screen at once would be many times the atlas if
    // each took its own place, and every one left out costs a draw call of its own.
    const int liveBefore = [&] {
        Frame();
        return UISystem::Instance().Atlas()->LiveEntries();
    }();
    std::vector<UI::Text*> texts;
    for (int i = 0; i < 60; ++i) {
        GameObject* go = Element("Floating_Money", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {float(i % 6) * 10, float(i / 6) * 10}, {1000, 600});
        texts.push_back(go->AddComponent<UI::Text>());
        texts.back()->text = "+1";
    }
    struct Step {
        const char* what;
        int everyNth; // texts i % everyNth == 0 show "+2"; 0: none
        int pictures; // distinct pictures in the atlas for the texts
    };
    const Step steps[] = {{"all the same", 0, 1}, {"every third changes", 3, 2}, {"back again", 0, 1}};
    for (const auto& step : steps) {
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i]->text = step.everyNth && i % size_t(step.everyNth) == 0 ? "+2" : "+1";
        RenderFrame frame = Frame();
        EXPECT_EQ(frame.overlay.size(), texts.size()) << step.what;
        EXPECT_EQ(DrawCalls(frame), 1u) << step.what;
        EXPECT_EQ(UISystem::Instance().TexturesOutsideAtlas(), 0u) << step.what;
        EXPECT_EQ(UISystem::Instance().Atlas()->LiveEntries(), liveBefore + step.pictures) << step.what;
    }
    // Out of sight long enough, the shared place is given back once, not once per text.
    for (auto* t : texts)
        t->gameObject()->SetActive(false);
    for (int f = 0; f < UISystem::IDLE_TEXT_FRAMES + 40; ++f)
        Frame();
    EXPECT_EQ(UISystem::Instance().Atlas()->LiveEntries(), liveBefore);
}

TEST_F(UIDrawing, SlicedImagesKeepTheirCornersAtAnySize) {
    GameObject* go = Element("panel", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
    auto* img = go->AddComponent<UI::Image>();
    img->sprite = BuiltinSprites::ROUNDED;
    img->type = 1;
    int sw = 0, sh = 0;
    UISystem::Instance().SpriteSize(BuiltinSprites::ROUNDED, sw, sh);
    ASSERT_GT(sw, 0);
    struct Case {
        Vector2 size;
        float cornerPoints; // on screen, at half a point per canvas unit
        size_t quads;
    };
    // Built-in rounded sprite: 40 pixel borders, a pixel per canvas unit.
    // Too small for both borders: the corners shrink alike and meet, with no middle left.
    const Case cases[] = {{{600, 200}, 20, 9}, {{200, 600}, 20, 9}, {{60, 60}, 15, 4}};
    for (const Case& c : cases) {
        go->GetComponent<RectTransform>()->sizeDelta = c.size;
        RenderFrame frame = Frame();
        ASSERT_EQ(frame.overlay.size(), c.quads) << c.size.x;
        const OverlayQuad& bottomLeft = frame.overlay.front();
        const OverlayQuad& topRight = frame.overlay.back();
        EXPECT_NEAR(bottomLeft.rect.width, c.cornerPoints, 1e-3);
        EXPECT_NEAR(topRight.rect.height, c.cornerPoints, 1e-3);
        // The corner shows exactly the sprite's corner: 40 of its pixels, wherever it lies in the atlas.
        float atlasSize = float(UISystem::Instance().Atlas()->size());
        EXPECT_NEAR(bottomLeft.uv.width * atlasSize, 40, 1e-2);
        EXPECT_NEAR(topRight.uv.height * atlasSize, 40, 1e-2);
        // Together the nine cover the element exactly.
        float area = 0;
        for (auto& q : frame.overlay)
            area += q.rect.width * q.rect.height;
        EXPECT_NEAR(area, c.size.x * c.size.y * 0.25f, 1e-1);
    }
}

TEST_F(UIDrawing, AMaskCutsItsChildrenAndTheirTaps) {
    GameObject* window = Element("window", canvasGo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    window->AddComponent<UI::Image>();
    window->AddComponent<UI::Mask>()->showMaskGraphic = false;
    // A ring half slid out of the window, filled three quarters round.
    GameObject* ring = Element("ring", window, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {400, 400});
    auto* img = ring->AddComponent<UI::Image>();
    img->sprite = BuiltinSprites::RING;
    img->type = 3;
    img->fillMethod = 4;
    img->fillAmount = 0.75f;
    RenderFrame frame = Frame();
    ASSERT_EQ(frame.overlay.size(), 1u); // the mask hides its own graphic
    EXPECT_TRUE(frame.overlay[0].clipped);
    renderer.Render(frame);
    const auto& out = renderer.LastFrame();
    ASSERT_FALSE(out.indices.empty());
    // The window spans 170..370 x 380..580 points.
    float maxX = 0;
    for (auto& v : out.vertices) {
        EXPECT_GE(v.position[0], 170 - 1e-3);
        EXPECT_LE(v.position[0], 370 + 1e-3);
        EXPECT_GE(v.position[1], 380 - 1e-3);
        EXPECT_LE(v.position[1], 580 + 1e-3);
        maxX = std::max(maxX, v.position[0]);
    }
    EXPECT_NEAR(maxX, 370, 1e-3);
    // The part cut away takes no taps; the part inside does.
    EXPECT_EQ(UISystem::Instance().HitTest({400, 480}), nullptr);
    EXPECT_EQ(UISystem::Instance().HitTest({360, 480}), ring);
}

} // namespace
