// Who hears contact events when objects leave mid-step, which components are called, and bodies that come
// back from a pool.
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include "PhysicsSceneTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kw;

namespace {

std::vector<std::string> g_heard;

void Note(const Component& self, const char* what, const GameObject* other) {
    g_heard.push_back(self.gameObject()->Name() + "." + what + ":" + (other ? other->Name() : "?"));
}

// Writes down every trigger and collision event it hears.
class Ears : public Component {
  public:
    void OnTriggerEnter(Collider* o) override { Note(*this, "TriggerEnter", o->gameObject()); }
    void OnTriggerStay(Collider* o) override { Note(*this, "TriggerStay", o->gameObject()); }
    void OnTriggerExit(Collider* o) override { Note(*this, "TriggerExit", o->gameObject()); }
    void OnCollisionEnter(const Collision& c) override { Note(*this, "CollisionEnter", c.gameObject); }
    void OnCollisionStay(const Collision& c) override { Note(*this, "CollisionStay", c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Note(*this, "CollisionExit", c.gameObject); }
};

// Takes whatever enters it out of play, as a goal recycles a piece.
class Recycler : public Component {
  public:
    void OnTriggerEnter(Collider* o) override { o->gameObject()->SetActive(false); }
};

// Leaves play on the first trigger it enters.
class Fragile : public Component {
  public:
    void OnTriggerEnter(Collider*) override { gameObject()->SetActive(false); }
};

// Hears only Enter.
class EnterOnly : public Component {
  public:
    void OnTriggerEnter(Collider* o) override { Note(*this, "EnterOnly", o->gameObject()); }
};

class ContactDeliveryTest : public test::PhysicsSceneTest {
  protected:
    void SetUp() override {
        PhysicsSceneTest::SetUp();
        g_heard.clear();
    }
    GameObject* Zone(const char* name, Vector3 at) {
        GameObject* go = S().CreateGameObject(name);
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->SetTrigger(true);
        return go;
    }
    // A weightless ball that stays where it is put.
    GameObject* Ball(const char* name, Vector3 at) {
        GameObject* go = S().CreateGameObject(name);
        go->transform()->SetPosition(at);
        go->AddComponent<SphereCollider>()->SetRadius(0.25f);
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        return go;
    }
    int Count(const std::string& entry) const {
        return int(std::count(g_heard.begin(), g_heard.end(), entry));
    }
    int CountOf(const std::string& prefix) const {
        return int(std::count_if(g_heard.begin(), g_heard.end(),
                                 [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ContactDeliveryTest, AnObjectTakenOutOfPlayMidStepHearsNothingMoreAndItsPartnerHearsItsExit) {
    // The zone is made first, so it hears each pair first and recycles the ball before the ball's turn.
    GameObject* zone = Zone("zone", {0, 0, 0});
    zone->AddComponent<Recycler>();
    zone->AddComponent<Ears>();
    GameObject* ball = Ball("ball", {0, 0, 0});
    ball->AddComponent<Ears>();
    Steps(1);
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 1);
    EXPECT_EQ(CountOf("ball."), 0) << "the recycled ball heard the step it left in";
    Steps(3);
    EXPECT_EQ(CountOf("ball."), 0) << "the inactive ball heard its own Exit";
    EXPECT_EQ(Count("zone.TriggerExit:ball"), 1);
    EXPECT_EQ(Count("zone.TriggerStay:ball"), 0);

    // Back in play far away, it is a fresh body in the world: nothing is owed to anyone.
    g_heard.clear();
    ball->transform()->SetPosition({10, 0, 0});
    ball->SetActive(true);
    Steps(2);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(ContactDeliveryTest, APartnerHearsExitOnlyAfterAnEnterEvenWhenTheOtherLeftMidStep) {
    // The ball enters two zones at once and leaves play on the first Enter it hears, whichever that is:
    // the zone whose turn came after that holds back its Enter, so it must hear no Exit either.
    auto setUp = [&] {
        SetUp();
        Zone("x", {0, 0, 0})->AddComponent<Ears>();
        Zone("y", {0.2f, 0, 0})->AddComponent<Ears>();
        GameObject* ball = Ball("ball", {0.1f, 0, 0});
        ball->AddComponent<Fragile>();
        return ball;
    };
    GameObject* ball = setUp();
    Steps(4);
    EXPECT_FALSE(ball->activeSelf());
    EXPECT_EQ(Count("x.TriggerEnter:ball") + Count("y.TriggerEnter:ball"), 1);
    EXPECT_EQ(Count("x.TriggerExit:ball"), Count("x.TriggerEnter:ball"));
    EXPECT_EQ(Count("y.TriggerExit:ball"), Count("y.TriggerEnter:ball"));
    EXPECT_EQ(CountOf("x.TriggerStay") + CountOf("y.TriggerStay"), 0);

    // Back in play before the next step and still inside both: the held-back Enter comes then.
    ball = setUp();
    Steps(1);
    ball->GetComponent<Fragile>()->SetEnabled(false);
    ball->SetActive(true);
    Steps(1);
    EXPECT_EQ(Count("x.TriggerEnter:ball"), 1);
    EXPECT_EQ(Count("y.TriggerEnter:ball"), 1);
    EXPECT_EQ(CountOf("x.TriggerExit") + CountOf("y.TriggerExit"), 0);
}

TEST_F(ContactDeliveryTest, EventsGoOnlyToEnabledComponentsThatHandleThem) {
    GameObject* zone = Zone("zone", {0, 0, 0});
    auto* ears = zone->AddComponent<Ears>();
    zone->AddComponent<EnterOnly>();
    GameObject* ball = Ball("ball", {0, 0, 0});
    Steps(2);
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 1);
    EXPECT_EQ(Count("zone.EnterOnly:ball"), 1);
    EXPECT_EQ(Count("zone.TriggerStay:ball"), 1);

    // A disabled listener hears nothing; one added later hears from then on; a destroyed one stops.
    g_heard.clear();
    ears->SetEnabled(false);
    auto* late = ball->AddComponent<Ears>();
    Steps(1);
    EXPECT_EQ(Count("zone.TriggerStay:ball"), 0);
    EXPECT_EQ(Count("ball.TriggerStay:zone"), 1);
    Destroy(late);
    Steps(2);
    EXPECT_EQ(Count("ball.TriggerStay:zone"), 1);
    ball->transform()->SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_EQ(CountOf("ball."), 1);
    EXPECT_EQ(CountOf("zone."), 0);
}

TEST_F(ContactDeliveryTest, AColliderDisabledWhileTouchingEndsItsContactsAsDeactivationDoes) {
    GameObject* zone = Zone("zone", {0, 0, 0});
    zone->AddComponent<Ears>();
    GameObject* ball = Ball("ball", {0, 0, 0});
    ball->AddComponent<Ears>();
    Steps(2);
    g_heard.clear();
    ball->GetComponent<SphereCollider>()->SetEnabled(false);
    Steps(2);
    EXPECT_EQ(Count("zone.TriggerExit:ball"), 1);
    EXPECT_EQ(CountOf("ball."), 0) << "without its collider the ball is out of play";
    EXPECT_EQ(Count("zone.TriggerStay:ball"), 0);
}

TEST_F(ContactDeliveryTest, ASurfaceTurnedTriggerEndsItsCollisionsAndStartsOverlaps) {
    GameObject* floor = S().CreateGameObject("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    GameObject* ball = Ball("ball", {0, 0.25f, 0});
    ball->GetComponent<Rigidbody>()->SetUseGravity(true);
    ball->AddComponent<Ears>();
    Steps(20);
    EXPECT_EQ(Count("ball.CollisionEnter:floor"), 1);
    g_heard.clear();
    floor->GetComponent<BoxCollider>()->SetTrigger(true);
    Steps(2);
    EXPECT_EQ(Count("ball.CollisionExit:floor"), 1);
    EXPECT_EQ(Count("ball.TriggerEnter:floor"), 1);
    EXPECT_EQ(Count("ball.CollisionStay:floor"), 0);
}

TEST_F(ContactDeliveryTest, APooledObjectComesBackInItsOwnBodyAndEqualShapesAreShared) {
    GameObject* a = Ball("a", {0, 0, 0});
    GameObject* b = Ball("b", {3, 0, 0});
    Steps(1);
    auto& physics = PhysicsSystem::Instance();
    const BodyId body = physics.BodyOf(a);
    EXPECT_EQ(physics.World().ShapeCount(), 1u) << "two balls of one size share their shape";

    a->SetActive(false);
    Steps(1);
    EXPECT_FALSE(physics.World().IsEnabled(body));
    a->transform()->SetPosition({0, 5, 0});
    a->SetActive(true);
    Steps(1);
    EXPECT_EQ(physics.BodyOf(a), body) << "the kept body was made again";
    EXPECT_TRUE(physics.World().IsEnabled(body));
    EXPECT_NEAR(physics.World().GetPose(body).position.y, 5, 1e-4);

    // A size changed while away is a new shape on the same body, the new size found by a query.
    a->SetActive(false);
    a->GetComponent<SphereCollider>()->SetRadius(1.0f);
    a->SetActive(true);
    Steps(1);
    EXPECT_EQ(physics.BodyOf(a), body);
    EXPECT_EQ(physics.World().ShapeCount(), 2u);
    EXPECT_EQ(Physics::OverlapBox({0, 5.8f, 0}, {0.05f, 0.05f, 0.05f}).size(), 1u);
    b->GetComponent<SphereCollider>()->SetRadius(1.0f);
    Steps(1);
    EXPECT_EQ(physics.World().ShapeCount(), 1u);
}

} // namespace
