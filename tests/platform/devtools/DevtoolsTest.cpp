/*
 * Covers two helpers behind the developer tools: editing component fields from JSON values, and
 * the rolling record of frame times. Field edits look up the component's registered type, then the
 * field, and convert the value by the field's type, so a type has to be registered before it can
 * be edited. The frame history is a fixed-size ring whose arrays are read together with an offset
 * that marks the oldest entry.
 */
#include "platform/devtools/ComponentFields.h"
#include "platform/devtools/FrameHistory.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

// Has one field for each kind of value tried below, and each default differs from the value later
// written, so an edit that did nothing would be noticed.
struct Tunable : Component {
    int Count = 3;
    float Power = 1.5f;
    bool Gold = false;
    std::string Label = "a";
    Vector3 Offset{1, 2, 3};
    GameObject* Target = nullptr;
};

struct Unregistered : Component {};

// The registered name matters to the tests: it is the prefix of the error messages they look for.
void RegisterTunable() {
    ComponentRegistry::Register<Tunable>("DevtoolsTest.Tunable")
        .Field("Count", &Tunable::Count)
        .Field("Power", &Tunable::Power)
        .Field("Gold", &Tunable::Gold)
        .Field("Label", &Tunable::Label)
        .Field("Offset", &Tunable::Offset)
        .Field("Target", &Tunable::Target);
}

} // namespace

// What an editor hands back goes through the field's codec: good values land, wrong ones are refused with
// the type and field named and leave the field as it was.
TEST(ComponentFields, EditsGoThroughTheFieldCodecs) {
    RegisterTunable();
    Scene scene("DevtoolsTest", 0, nullptr);
    GameObject* o = scene.CreateGameObject("Thing");
    Tunable* t = o->AddComponent<Tunable>();
    std::string err;
    EXPECT_TRUE(ComponentFields::Set(*t, "Count", 12, err)) << err;
    EXPECT_TRUE(ComponentFields::Set(*t, "Power", 0.25, err)) << err;
    EXPECT_TRUE(ComponentFields::Set(*t, "Gold", true, err)) << err;
    EXPECT_TRUE(ComponentFields::Set(*t, "Label", "爆米花", err)) << err;
    EXPECT_TRUE(ComponentFields::Set(*t, "Offset", nlohmann::json::array({4, 5, 6}), err)) << err;
    EXPECT_EQ(t->Count, 12);
    EXPECT_FLOAT_EQ(t->Power, 0.25f);
    EXPECT_TRUE(t->Gold);
    EXPECT_EQ(t->Label, "爆米花");
    EXPECT_FLOAT_EQ(t->Offset.z, 6);

    struct Refusal {
        const char* field;
        nlohmann::json value;
    };
    // Values are not coerced: 1.5 is not cut down to an integer and 1 is not taken for true. The
    // last two fail for other reasons, an unknown field name and a reference to an object that is
    // not in the scene.
    const Refusal refused[] = {{"Count", "twelve"}, {"Count", 1.5},
                               {"Gold", 1},         {"Label", 3},
                               {"Missing", 1},      {"Target", nlohmann::json{{"ref", "nowhere"}}}};
    for (const auto& r : refused) {
        err.clear();
        EXPECT_FALSE(ComponentFields::Set(*t, r.field, r.value, err)) << r.field << " = " << r.value.dump();
        // rfind with position 0 matches only at the start, so the message has to begin with, for
        // example, "DevtoolsTest.Tunable.Count: ".
        EXPECT_EQ(err.rfind(std::string("DevtoolsTest.Tunable.") + r.field + ": ", 0), 0u) << err;
    }
    // These are the values from the accepted edits, not the defaults, so a refusal neither writes
    // nor resets the field.
    EXPECT_EQ(t->Count, 12);
    EXPECT_TRUE(t->Gold);
    EXPECT_EQ(t->Label, "爆米花");
    EXPECT_EQ(t->Target, nullptr);

    // "Count" is registered for the other component on this object, which shows that the lookup
    // goes by the component's own type.
    Unregistered* u = o->AddComponent<Unregistered>();
    EXPECT_FALSE(ComponentFields::Set(*u, "Count", 1, err));
    EXPECT_NE(err.find("no such registered field"), std::string::npos) << err;
}

TEST(ComponentFields, OnlyPlainValuesAreEditedInPlace) {
    using J = nlohmann::json;
    // Arrays of two and four numbers are accepted, while five numbers, an empty array or a text
    // element are not. References and null are refused as well.
    const std::pair<J, bool> cases[] = {
        {J(1), true},
        {J(2.5), true},
        {J(true), true},
        {J("text"), true},
        {J::array({1, 2}), true},
        {J::array({1, 2, 3, 4}), true},
        {J::array({1, 2, 3, 4, 5}), false},
        {J::array(), false},
        {J::array({1, "x"}), false},
        {J{{"ref", "a"}}, false},
        {J(nullptr), false},
    };
    for (const auto& [value, editable] : cases)
        EXPECT_EQ(ComponentFields::IsEditable(value), editable) << value.dump();
}

TEST(FrameHistory, KeepsTheLastFramesOldestFirstAndCostPerStep) {
    FrameHistory h;
    h.Push(10, 2, 2);
    h.Push(20, 0, 0); // no step this frame: the last step's cost stands
    h.Push(30, 3, 1);
    EXPECT_EQ(h.Count(), 3u);
    EXPECT_EQ(h.Offset(), 0);
    // The cost is physics time divided by steps: 2 ms over 2 steps is 1, and 3 ms over 1 step is
    // 3. The frame without a step repeats 1 and so avoids dividing by zero.
    EXPECT_FLOAT_EQ(h.PhysicsMsPerStep()[0], 1);
    EXPECT_FLOAT_EQ(h.PhysicsMsPerStep()[1], 1);
    EXPECT_FLOAT_EQ(h.PhysicsMsPerStep()[2], 3);
    EXPECT_FLOAT_EQ(h.FrameStats().min, 10);
    EXPECT_FLOAT_EQ(h.FrameStats().mean, 20);
    EXPECT_FLOAT_EQ(h.FrameStats().max, 30);

    // Three slots are already used, so the last three of these pushes wrap round and overwrite
    // slots 0 to 2. That leaves the oldest entry, 100, in slot 3.
    for (size_t i = 0; i < FrameHistory::CAPACITY; ++i)
        h.Push(float(100 + i), 1, 1);
    EXPECT_EQ(h.Count(), FrameHistory::CAPACITY);
    // The three first frames are gone; the oldest kept sits at the offset.
    EXPECT_EQ(h.Offset(), 3);
    EXPECT_FLOAT_EQ(h.FrameMs()[h.Offset()], 100);
    EXPECT_FLOAT_EQ(h.FrameStats().min, 100);
    EXPECT_FLOAT_EQ(h.FrameStats().max, float(100 + FrameHistory::CAPACITY - 1));
}
