// Floating money texts on the shipped stages in heavy play: every text stays inside the screen, off every
// HUD widget and the stage's sign, and texts shown together do not stack on each other.
#include "tests/game/core/GameSceneFixture.h"

#include "game/machine/Spawner.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <sstream>

using game::GameData;
using game::GameManager;
using game_test::GameSceneTest;

namespace {

// Two boxes overlap only when they run into each other by more than the tolerance on both axes, so
// touching edges and rounding differences do not count. With 0.5, a box spanning x 0 to 100 and
// one starting at 99.6 are apart, since 100.1 is not below 100; one starting at 99 overlaps if the
// y ranges do too.
bool Overlap(const kw::UIRect& a, const kw::UIRect& b, float tolerance = 0.5f) {
    return a.x + tolerance < b.x + b.width && b.x + tolerance < a.x + a.width &&
           a.y + tolerance < b.y + b.height && b.y + tolerance < a.y + a.height;
}

std::string Describe(const kw::UIRect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
    return s.str();
}

// Brings HUD graphics, floating texts and stage signs to one form, a rectangle on the screen, so
// that Overlap can compare them whatever kind of canvas they sit on.
class FloatingTextRoomTest : public GameSceneTest {
  protected:
    // The base set-up has to run first: it notes the asset path that UseShippedAssets goes back
    // to, and it would itself replace that path with the temporary folder.
    void SetUp() override {
        GameSceneTest::SetUp();
        UseShippedAssets();
    }

    // The object is kept beside its box so that a failure can print its path. The pointer is used
    // only within the frame that collected it.
    struct Widget {
        const kw::GameObject* go;
        kw::UIRect rect;
    };
    // Every graphic of the machine view's HUD that is shown, at any depth.
    void HudRects(std::vector<Widget>& out) const {
        out.clear();
        kw::GameObject* canvas = gm->Main_Canvas.Get();
        if (!canvas || !canvas->activeInHierarchy()) return;
        // Touch ripples and the rewards' effects (flying coins) pass over everything; they are no widgets.
        const kw::GameObject* ripples = gm->Ripple_Pool ? gm->Ripple_Pool->gameObject() : nullptr;
        const kw::GameObject* effects = gm->Effects_Layer.Get();
        std::vector<kw::Transform*> stack{canvas->transform()};
        while (!stack.empty()) {
            kw::Transform* t = stack.back();
            stack.pop_back();
            // Skipping an object here skips its whole subtree, because its children are never
            // pushed. That is also why activeSelf is enough: the canvas is known to be active in
            // the hierarchy, and the walk never gets below an inactive parent.
            if (!t->gameObject()->activeSelf() || t->gameObject() == ripples || t->gameObject() == effects)
                continue;
            if (auto* g = t->gameObject()->GetComponent<kw::UI::Graphic>()) {
                kw::UIRect r;
                if (g->color.a > 0.01f && kw::UISystem::Instance().ScreenRect(*g, r) && r.width > 0)
                    out.push_back({t->gameObject(), r});
            }
            for (kw::Transform* c : t->Children())
                stack.push_back(c);
        }
    }
    // The camera whose picture is on screen: the active one of the highest depth.
    static kw::Camera* OnScreen() {
        // At equal depth the later camera in the list wins, because of the >=. The result is null
        // when no camera is active, which the test asserts against.
        kw::Camera* top = nullptr;
        for (kw::Camera* c : kw::Camera::AllCameras())
            if (c->isActiveAndEnabled() && (!top || c->depth >= top->depth)) top = c;
        return top;
    }
    // The box a floating text's world canvas covers on screen, as its camera projects its corners.
    static bool TextRect(kw::Transform* text, const kw::Camera& cam, kw::UIRect& out) {
        const auto* canvas = text->gameObject()->GetComponent<kw::Canvas>();
        if (!canvas) return false;
        // The canvas is centred on its transform, so the corners lie half a size either way;
        // TransformPoint then applies the text's own placement before the projection.
        const float w = canvas->worldSize.x * 0.5f, h = canvas->worldSize.y * 0.5f;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (kw::Vector3 corner : {kw::Vector3{-w, -h, 0}, {w, -h, 0}, {-w, h, 0}, {w, h, 0}}) {
            const kw::Vector3 s = cam.WorldToScreenPoint(text->TransformPoint(corner));
            // A corner at or behind the camera has no usable projection, so the whole text is left
            // out and the output stays untouched.
            if (s.z <= 0) return false;
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
        out = {x0, y0, x1 - x0, y1 - y0};
        return true;
    }
};

TEST_F(FloatingTextRoomTest, TextsStayOnScreenOffTheHudAndApartOnEveryStageInAFever) {
    std::vector<Widget> widgets;
    for (int stage = 0; stage < GameManager::STAGE_COUNT; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage + 1));
        // The framework has already called SetUp once, so each round tears that world down before
        // building its own. The last round's world is left for the framework's own TearDown.
        TearDown();
        SetUp();
        GameData record;
        record.Max_Stage_Level = stage;
        record.Stage_Level = stage;
        record.Object_Level[size_t(stage)] = 5;
        record.Popcorn_Level[size_t(stage)] = 8;
        StoreRecord(record);
        Launch();
        ASSERT_EQ(gm->Current_Stage_Level, stage);
        ASSERT_TRUE(gm->Auto_Button);
        // A full gauge makes the controller offer the fever button; the frame in between lets it
        // notice before the click.
        gm->Fever_time = gm->Max_Fever_time;
        Frame();
        gm->Auto_Button->onClick.Invoke();
        ASSERT_TRUE(gm->_spawner && gm->_spawner->isFever);

        int framesWithTexts = 0, mostAtOnce = 0, faults = 0;
        std::vector<std::pair<kw::Transform*, kw::UIRect>> texts;
        // 720 frames are 12 seconds of play. After five faults the run stops early, so the frame
        // count checked below may then fall short as well.
        for (int frame = 0; frame < 60 * 12 && faults < 5; ++frame) {
            // Touches down on frame 0 and up on frame 2 of every 15, which makes four taps a
            // second.
            if (frame % 15 == 0) input.TouchDown(0, {270, 560});
            if (frame % 15 == 2) input.TouchUp(0, {270, 560});
            Frame();
            kw::Camera* cam = OnScreen();
            ASSERT_NE(cam, nullptr);
            texts.clear();
            for (kw::Transform* t : gm->Floating_Using_Pool->Children()) {
                kw::UIRect r;
                if (t->gameObject()->activeSelf() && TextRect(t, *cam, r)) texts.emplace_back(t, r);
            }
            if (texts.empty()) continue;
            ++framesWithTexts;
            mostAtOnce = std::max(mostAtOnce, int(texts.size()));
            HudRects(widgets);
            // The stage's sign is part of the machine's top, not room for a text either.
            for (kw::Canvas* sign : gm->Stage_Group[size_t(stage)]->GetComponentsInChildren<kw::Canvas>()) {
                kw::UIRect r;
                if (sign->isWorldSpace() && TextRect(sign->transform(), *cam, r))
                    widgets.push_back({sign->gameObject(), r});
            }
            const kw::Vector2 screen = kw::Canvas::ScreenSize();
            for (size_t i = 0; i < texts.size(); ++i) {
                const kw::UIRect& r = texts[i].second;
                if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > screen.x + 0.5f ||
                    r.y + r.height > screen.y + 0.5f) {
                    ADD_FAILURE() << "frame " << frame << ": a text at " << Describe(r)
                                  << " leaves the screen";
                    ++faults;
                }
                for (const Widget& w : widgets)
                    if (Overlap(r, w.rect)) {
                        ADD_FAILURE() << "frame " << frame << ": a text at " << Describe(r) << " is over "
                                      << w.go->Path() << " at " << Describe(w.rect);
                        ++faults;
                    }
                // Starting at i + 1 compares each pair once. The tolerance of 2 lets texts graze
                // each other a little more than they may a widget.
                for (size_t k = i + 1; k < texts.size(); ++k)
                    if (Overlap(r, texts[k].second, 2)) {
                        ADD_FAILURE() << "frame " << frame << ": texts at " << Describe(r) << " and "
                                      << Describe(texts[k].second) << " stack";
                        ++faults;
                    }
            }
        }
        // The run must have shown a burst of texts, or there is nothing to measure.
        EXPECT_GT(framesWithTexts, 300) << "frames with texts showing";
        // Four texts at once give six pairs, so the stacking check has had real work to do.
        EXPECT_GE(mostAtOnce, 4) << "texts at once";
        std::printf("stage %d: %d frames with texts, up to %d at once, %d texts shown by the goals\n",
                    stage + 1, framesWithTexts, mostAtOnce, int(gm->_spawner->Stats.FloatingTexts));
    }
}

} // namespace
