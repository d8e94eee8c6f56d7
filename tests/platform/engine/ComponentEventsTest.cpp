/*
 * Checks the bit mask that records which event functions a component class overrides. The mask is
 * worked out from the class type, then stored on the instance when it is created, whether by
 * AddComponent or by the registry's factory. The first test looks at the masks by type alone, and
 * the second at what the created objects carry.
 */
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class Plain : public Component {};
class Updates : public Component {
public:
    void Update() override {}
};
class Touches : public Component {
public:
    void OnTriggerEnter(Collider*) override {}
    void OnCollisionStay(const Collision&) override {}
};
// An override made private in a subclass still counts, and so does one inherited from a base in between.
class HidesItsLateUpdate : public Component {
    void LateUpdate() override {}
};
// Overrides nothing itself, so its mask must come entirely from the base class.
class InheritsTouches : public Touches {};

// Each event is a single flag, so expected masks can be built by joining several with a bitwise
// or.
constexpr unsigned Bit(ComponentEvent e) {
    return unsigned(e);
}

} // namespace

TEST(ComponentEvents, MaskNamesExactlyTheOverriddenFunctions) {
    struct Case {
        const char* name;
        unsigned got, want;
    } cases[] = {
        {"plain", ComponentEventsOf<Plain>(), 0},
        {"update", ComponentEventsOf<Updates>(), Bit(ComponentEvent::Update)},
        {"contacts", ComponentEventsOf<Touches>(),
         Bit(ComponentEvent::TriggerEnter) | Bit(ComponentEvent::CollisionStay)},
        {"private override", ComponentEventsOf<HidesItsLateUpdate>(), Bit(ComponentEvent::LateUpdate)},
        {"inherited", ComponentEventsOf<InheritsTouches>(),
         Bit(ComponentEvent::TriggerEnter) | Bit(ComponentEvent::CollisionStay)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ComponentEvents, EveryWayOfCreatingAComponentStampsItsMask) {
    Scene scene("events", 0, nullptr);
    GameObject* go = scene.CreateGameObject("go");
    EXPECT_TRUE(go->AddComponent<Updates>()->Handles(ComponentEvent::Update));
    EXPECT_FALSE(go->AddComponent<Plain>()->Handles(ComponentEvent::Update));

    // The factory knows the concrete type from this registration, so the component has its mask
    // before it is attached to an object.
    ComponentRegistry::Register<Touches>("ComponentEventsTest.Touches");
    auto made = ComponentRegistry::Find("ComponentEventsTest.Touches")->create();
    EXPECT_EQ(made->eventMask(), Bit(ComponentEvent::TriggerEnter) | Bit(ComponentEvent::CollisionStay));

    // A component of unknown type handed over by base pointer is assumed to handle everything.
    std::unique_ptr<Component> opaque = std::make_unique<Plain>();
    // Plain has an empty mask when added by its own type. Through a base pointer the overrides
    // cannot be told, and assuming all events costs some needless calls where assuming none would
    // lose real ones.
    EXPECT_EQ(go->AddComponent(std::move(opaque))->eventMask(), ALL_COMPONENT_EVENTS);
}
