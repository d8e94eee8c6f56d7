/*
 * Runs a launched game scene frame by frame and checks what GameManager does over time: income
 * from other stages, turning the pivot by dragging, and filling the pool of floating texts. Each
 * test picks its stage through LaunchOn, then sets fields of gm or sends touches, lets frames pass
 * and compares. The template for the floating texts is written only by the test that needs it, and
 * before the launch; another test depends on its absence.
 */
#include "tests/game/core/GameSceneFixture.h"

#include "platform/ui/Canvas.h"

#include <cmath>

using game::GameData;
using game::GameManager;
using game_test::GameSceneTest;

namespace {

class ControllerLoopsTest : public GameSceneTest {
  protected:
    // The stage comes from the save, so the record must be stored before Launch.
    void LaunchOn(int stage) {
        GameData record;
        record.Max_Stage_Level = stage;
        StoreRecord(record);
        Launch();
    }
    float PivotYaw() const { return gm->Mouse_Rot->eulerAngles().y; }
    void WriteFloatingTemplate() const {
        const nlohmann::json doc = {
            {"name", "Floating_Money"},
            {"components", {{{"type", "RectTransform"}}, {{"type", "Canvas"}, {"renderMode", 2}}}},
            {"children",
             {{{"name", "Icon"}, {"components", {{{"type", "RectTransform"}}}}},
              {{"name", "Amount"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}}}}}}}};
        // The game asks for this file as Prefab/Floating_Money, the name the error report in the
        // last test carries.
        std::ofstream(assets.Path() / "Resources/Prefab/Floating_Money.json") << doc.dump();
    }
};

TEST_F(ControllerLoopsTest, OtherStagesPayTheirMoneyPerSecondOnceASecondAndTheHudShowsIt) {
    LaunchOn(1);
    gm->Stage_Income[0] = 10;
    gm->MPS_Temp[0] = 4;
    gm->MPS_Temp[1] = 100; // the stage on screen earns through its pieces only
    // Stage 0 earns 10 * 4 = 40 a second. Three whole seconds pass, which makes 120; the extra
    // half second keeps the check away from the moment of a payment.
    Run(3.5f);
    EXPECT_DOUBLE_EQ(gm->Money, 120);
    EXPECT_EQ(gm->Money_Text->text, "120");
    EXPECT_EQ(gm->MPS_Text[0]->text, "40/s");
    // The stage on screen adds nothing to Money here, but its rate is still displayed.
    EXPECT_EQ(gm->MPS_Text[1]->text, GameManager::ToCurrencyString(gm->Stage_Income[1] * 100, 0) + "/s");
    EXPECT_EQ(gm->MPS_Text[2]->text, "0/s");
}

TEST_F(ControllerLoopsTest, DraggingTurnsThePivotFromWhereTheDragBegan) {
    LaunchOn(0);
    struct Step {
        enum { Down, Move, Up } kind;
        float x;
        float yaw; // expected after the frame
    };
    // The drag reads the position of the frame before (touch minus this frame's movement), so each turn
    // shows one frame late: 0.1 degree per pixel from where the finger went down.
    const Step steps[] = {
        {Step::Down, 100, 358}, {Step::Move, 150, 358}, {Step::Move, 130, 3}, // over 360 and on
        {Step::Move, 131, 1},   {Step::Up, 131, 1},     {Step::Down, 400, 1},
        {Step::Move, 300, 1},   {Step::Move, 290, 351}, {Step::Move, 290.5f, 350}, // back under 0
    };
    gm->Mouse_Rot->SetEulerAngles({0, 358, 0});
    // Traced from yaw 358 with the finger down at 100: the move to 130 still reads 150, so 358 + 5
    // = 363, shown as 3; the next reads 130 and gives 361, shown as 1. The second drag starts from
    // yaw 1 at 400: reading 300 gives 1 - 10 = -9, which is 351.
    for (const Step& s : steps) {
        SCOPED_TRACE("finger at " + std::to_string(s.x));
        if (s.kind == Step::Down) input.TouchDown(0, {s.x, 500});
        if (s.kind == Step::Move) input.TouchMove(0, {s.x, 500});
        if (s.kind == Step::Up) input.TouchUp(0, {s.x, 500});
        Frame();
        // Adding 360 before the remainder makes -9 and 351 the same angle.
        EXPECT_NEAR(std::fmod(PivotYaw() + 360, 360), s.yaw, 1e-3);
    }
    EXPECT_TRUE(gm->isClick);
    // The last step left the finger down, which is why the flag was still set. Two frames pass
    // after the lift before it must be clear.
    input.TouchUp(0);
    Frame();
    Frame();
    EXPECT_FALSE(gm->isClick);
}

TEST_F(ControllerLoopsTest, FloatingTextsArePooledInactiveEachDrawnAboveTheLast) {
    WriteFloatingTemplate();
    LaunchOn(0);
    kw::Transform* pool = gm->Floating_Waiting_Pool.Get();
    gm->Add_Floating_Pool(3);
    // Zero and negative counts add nothing, so the pool stays at 3.
    gm->Add_Floating_Pool(0);
    gm->Add_Floating_Pool(-2);
    ASSERT_EQ(pool->childCount(), 3);
    EXPECT_EQ(gm->Floating_Count, 3);
    for (int i = 0; i < 3; ++i) {
        kw::GameObject* text = pool->GetChild(i)->gameObject();
        EXPECT_FALSE(text->activeSelf());
        EXPECT_EQ(text->transform()->position(), pool->position());
        auto* canvas = text->GetComponent<kw::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->sortingOrder, i);
        EXPECT_EQ(canvas->worldCamera, gm->_maincam.Get());
    }
    gm->Add_Floating_Pool(2);
    // The second batch takes indexes 3 and 4, and the order goes on counting instead of starting
    // again at 0.
    EXPECT_EQ(pool->GetChild(4)->gameObject()->GetComponent<kw::Canvas>()->sortingOrder, 4);
}

TEST_F(ControllerLoopsTest, AMissingFloatingTemplateIsReportedOnceAndMakesNothing) {
    LaunchOn(0);
    gm->Add_Floating_Pool(50);
    gm->Add_Floating_Pool(50);
    EXPECT_EQ(gm->Floating_Count, 0);
    EXPECT_EQ(gm->Floating_Waiting_Pool->childCount(), 0);
    // The controller says it once, with its path; the loader's own line comes with every attempt.
    int reports = 0;
    for (const auto& line : log.AtLeast(kw::LogLevel::Error))
        if (line.tag == "GameManager" && line.message.find("Prefab/Floating_Money") != std::string::npos) {
            ++reports;
            EXPECT_EQ(line.context, gm->Path());
        }
    EXPECT_EQ(reports, 1) << log.Joined();
}

} // namespace
