// Rigidbody and collider settings changed after the body exists reach the body; documents set them too.
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include "LogCapture.h"
#include "PhysicsSceneTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kw;

namespace {

// The floor's top is at y = 0 and the ball starts at y = 2, so a ball of radius 0.25 that falls
// freely comes to rest at height 0.25. The members are public because the case table's lambdas
// reach them through a ComponentSettingsTest&, which a class derived by TEST_F could not do with
// protected ones.
class ComponentSettingsTest : public test::PhysicsSceneTest {
  public:
    // Also called by hand for each case of the first test, so it must assign all three pointers
    // anew and rely on nothing left from an earlier call.
    void SetUp() override {
        PhysicsSceneTest::SetUp();
        floor = SceneManager::GetActiveScene()->CreateGameObject("floor");
        // Half of the box's height of 1 lies above its centre: -0.5 + 0.5 puts the surface at y =
        // 0.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
        ball = SceneManager::GetActiveScene()->CreateGameObject("ball");
        ball->transform()->SetPosition({0, 2, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
        rb = ball->AddComponent<Rigidbody>();
    }
    float Height() const { return ball->transform()->position().y; }
    PhysicsWorld& World() { return PhysicsSystem::Instance().World(); }
    // Null until a step has made the body, so call Steps(1) before using the id with World().
    BodyId BallBody() const { return PhysicsSystem::Instance().BodyOf(ball); }

    GameObject* floor = nullptr;
    GameObject* ball = nullptr;
    Rigidbody* rb = nullptr;
};

TEST_F(ComponentSettingsTest, SettingsChangedAfterTheBodyExistsTakeEffect) {
    struct Case {
        const char* what;
        std::function<void(ComponentSettingsTest&)> change;
        std::function<bool(ComponentSettingsTest&)> holds;
    };
    const Case cases[] = {
        {"mass", [](ComponentSettingsTest& t) { t.rb->SetMass(2.5f); },
         [](ComponentSettingsTest& t) { return t.World().GetMass(t.BallBody()) == 2.5f; }},
        {"kinematic: it stays up", [](ComponentSettingsTest& t) { t.rb->SetKinematic(true); },
         [](ComponentSettingsTest& t) { return t.World().IsKinematic(t.BallBody()) && t.Height() > 1.9f; }},
        {"no gravity: stopped, it stays up",
         [](ComponentSettingsTest& t) {
             // The step already taken has given the ball some downward speed. With gravity off it
             // would keep drifting down at that speed, so the velocity is cleared as well.
             t.rb->SetUseGravity(false);
             t.rb->SetVelocity({0, 0, 0});
         },
         [](ComponentSettingsTest& t) { return t.Height() > 1.9f; }},
        {"frozen height: it slides but does not fall",
         [](ComponentSettingsTest& t) {
             // Only the y position and the rotation are locked; x stays free for the slide.
             t.rb->SetConstraints(RigidbodyConstraints::FreezePositionY |
                                  RigidbodyConstraints::FreezeRotation);
             t.rb->SetVelocity({1, 0, 0});
         },
         [](ComponentSettingsTest& t) {
             // Height alone would also pass for a ball frozen on every axis, so the x check proves
             // that the other axes still move.
             return t.Height() > 1.9f && t.ball->transform()->position().x > 0.5f;
         }},
        {"drag slows a slide",
         [](ComponentSettingsTest& t) {
             // Gravity goes off first, because a falling ball would add vertical speed to the
             // magnitude that is compared with 0.1.
             t.rb->SetUseGravity(false);
             t.rb->SetDrag(5);
             t.rb->SetVelocity({1, 0, 0});
         },
         [](ComponentSettingsTest& t) { return t.rb->velocity().Magnitude() < 0.1f; }},
        {"a floor turned trigger lets it through",
         [](ComponentSettingsTest& t) { t.floor->GetComponent<BoxCollider>()->SetTrigger(true); },
         [](ComponentSettingsTest& t) { return t.Height() < -1; }},
        {"a floor made thicker holds it higher",
         [](ComponentSettingsTest& t) {
             // The box grows about its centre at y = -0.5, so a height of 3 puts its top at -0.5 +
             // 1.5 = 1, and the ball rests at 1 + 0.25 = 1.25. The ball is still near y = 2 at
             // this point, clear of the new surface.
             t.floor->GetComponent<BoxCollider>()->SetSize({10, 3, 10});
         },
         [](ComponentSettingsTest& t) { return std::abs(t.Height() - 1.25f) < 0.05f; }},
        {"a larger ball rests higher",
         [](ComponentSettingsTest& t) { t.ball->GetComponent<SphereCollider>()->SetRadius(0.5f); },
         [](ComponentSettingsTest& t) { return std::abs(t.Height() - 0.5f) < 0.05f; }},
    };
    for (const Case& c : cases) {
        // Builds the floor and ball again for every case, so that one case's settings cannot help
        // or spoil the next.
        SetUp();
        Steps(1); // the bodies exist from here on
        c.change(*this);
        Steps(100);
        EXPECT_TRUE(c.holds(*this)) << c.what << " (height " << Height() << ")";
    }
}

TEST_F(ComponentSettingsTest, ReadingNeverMakesOrRebuildsABody) {
    Steps(1);
    // Kept to show later that the new radius reached this same body instead of replacing it.
    const BodyId body = BallBody();
    ball->GetComponent<SphereCollider>()->SetRadius(1.0f);
    // Reading does not carry out the pending change: the query still finds the ball as it was.
    (void)rb->velocity();
    (void)rb->angularVelocity();
    (void)rb->IsSleeping();
    // After one step the ball is still close to y = 2. Its old top is near 2.25, below the small
    // box at 2.7, while a radius of 1 would reach about 3 and cover it.
    EXPECT_EQ(Physics::OverlapBox({0, 2.7f, 0}, {0.05f, 0.05f, 0.05f}).size(), 0u);
    Steps(1);
    // The step carries out the pending radius, and the same query now hits.
    EXPECT_EQ(Physics::OverlapBox({0, 2.7f, 0}, {0.05f, 0.05f, 0.05f}).size(), 1u);
    EXPECT_EQ(BallBody(), body);

    // A new object's rigidbody reads its settings and zero velocity without making a body.
    GameObject* fresh = SceneManager::GetActiveScene()->CreateGameObject("fresh");
    fresh->AddComponent<SphereCollider>();
    auto* freshBody = fresh->AddComponent<Rigidbody>();
    EXPECT_EQ(freshBody->velocity().Magnitude(), 0.0f);
    // No step has run since the object was created, so a body here could only have come from the
    // reads above.
    EXPECT_TRUE(PhysicsSystem::Instance().BodyOf(fresh).IsNull());
}

TEST_F(ComponentSettingsTest, BadValuesAreRefusedWithTheSettingNamedAndTheOldValueKept) {
    // Must exist before the setters run, since it collects the errors they log.
    test::LogCapture log;
    rb->SetMass(-1);
    // NaN compares false with everything, so a plain "less than zero" check would let it through.
    rb->SetDrag(std::nanf(""));
    rb->SetConstraints(RigidbodyConstraints(1));
    ball->GetComponent<SphereCollider>()->SetFriction(-0.5f);
    // SetUp changes none of these four settings, so the old values expected here are the
    // components' defaults.
    EXPECT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(rb->drag(), 0.0f);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::None);
    EXPECT_EQ(ball->GetComponent<SphereCollider>()->friction(), 0.5f);
    // One error per refused call, in call order: mass, drag, constraints, friction. It is an
    // ASSERT because the lines below index up to Errors()[3].
    ASSERT_EQ(log.ErrorCount(), 4u);
    EXPECT_NE(log.Errors()[0].find("mass"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("ball"), std::string::npos) << "the object is named";
    EXPECT_NE(log.Errors()[3].find("friction"), std::string::npos);
}

TEST_F(ComponentSettingsTest, DocumentsSetTheSettingsThroughTheSetters) {
    RegisterPhysicsTypes();
    std::string error;
    auto doc = TemplateDocument::FromJson(nlohmann::json::parse(R"({"name": "piece", "components": [
        {"type": "SphereCollider", "radius": 0.3, "isTrigger": true, "friction": 0.2},
        {"type": "Rigidbody", "mass": 0.2, "useGravity": false, "isKinematic": true, "constraints": 14}]})"),
                                          "piece.json", "Prefab/piece", error);
    ASSERT_TRUE(doc) << error;
    GameObject* go = doc->Instantiate(*SceneManager::GetActiveScene());
    auto* body = go->GetComponent<Rigidbody>();
    auto* sphere = go->GetComponent<SphereCollider>();
    EXPECT_EQ(body->mass(), 0.2f);
    EXPECT_FALSE(body->useGravity());
    EXPECT_TRUE(body->isKinematic());
    // The document's 14 is 2 + 4 + 8, the three position bits together.
    EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezePosition);
    EXPECT_EQ(sphere->radius(), 0.3f);
    EXPECT_TRUE(sphere->isTrigger());
    // The body is made by the step; before it there is nothing in the world to ask about.
    Steps(1);
    EXPECT_TRUE(World().IsKinematic(PhysicsSystem::Instance().BodyOf(go)));

    // One component that must be refused, and the field name its error has to contain.
    struct Bad {
        const char* component;
        const char* field;
    };
    const Bad bad[] = {
        {R"({"type": "Rigidbody", "mass": -2})", "mass"},
        {R"({"type": "Rigidbody", "constraints": 1})", "constraints"},
        {R"({"type": "Rigidbody", "maxAngularVelocity": -1})", "maxAngularVelocity"},
        {R"({"type": "SphereCollider", "bounciness": 3})", "bounciness"},
        {R"({"type": "CapsuleCollider", "direction": 4})", "direction"},
    };
    for (const Bad& b : bad) {
        std::string why;
        auto refused = TemplateDocument::FromJson(
            nlohmann::json::parse(std::string(R"({"name": "bad", "components": [)") + b.component + "]}"),
            "bad.json", "Prefab/bad", why);
        // Refusal is expected while the document is read, before anything is instantiated, and the
        // message must name both the file and the field.
        EXPECT_FALSE(refused) << b.field;
        EXPECT_NE(why.find("bad.json"), std::string::npos) << why;
        EXPECT_NE(why.find(b.field), std::string::npos) << why;
    }
}

} // namespace
