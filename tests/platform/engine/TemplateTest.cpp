/*
 * Writes small JSON templates into a temporary asset folder, instantiates them through Resources
 * and checks the object tree that comes out, or the error text when none does. The fixture
 * registers one component type with many kinds of field, points the application at the folder and
 * resets the engine around each test. A failed load shows as a null result plus a text in
 * Resources::LastError(), which the tests search for pieces instead of comparing it whole.
 */
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogHandler.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kw;
namespace fs = std::filesystem;

namespace {

// The component that the templates fill in. Count starts at 1 and the first test's template sets
// it to 7, so a default left in place can be told from a value that was read.
class Holder : public Component {
public:
    const char* TypeName() const override { return "Holder"; }
    int Count = 1;
    float Speed = 0;
    std::string Label;
    Vector3 Offset;
    Color Tint;
    std::vector<int> Levels;
    int Pool = 0;
    GameObject* Target = nullptr;
    Ref<Holder> Peer;
    // What the references looked like when Awake ran: set before any Awake.
    bool targetSetAtAwake = false;
    // Looking at Target after Instantiate has returned could not show when it was set, so the
    // state is noted at the moment Awake runs.
    void Awake() override { targetSetAtAwake = Target != nullptr; }
};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A template addresses a field by the string given here, and Pool also gets limits.
        // targetSetAtAwake is not registered. SetUp runs before each test, so tests sharing a
        // process register the same name again and Register has to accept that.
        ComponentRegistry::Register<Holder>("Holder")
            .Field("Count", &Holder::Count)
            .Field("Speed", &Holder::Speed)
            .Field("Label", &Holder::Label)
            .Field("Offset", &Holder::Offset)
            .Field("Tint", &Holder::Tint)
            .Field("Levels", &Holder::Levels)
            .Field("Pool", &Holder::Pool, 0, 5000)
            .Field("Target", &Holder::Target)
            .Field("Peer", &Holder::Peer);
        // The process id keeps test processes that run side by side from deleting each other's
        // folder. Tests within one process get the same path.
        dir = fs::temp_directory_path() / ("kw_tpl_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Resources" / "Prefab");
        Application::SetAssetsPath(dir.string());
        Engine::Get().Reset();
    }
    void TearDown() override {
        Engine::Get().Reset();
        // Since the path is the same for the next test in this process, removing it keeps one
        // test's templates from being found by another.
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test loads the file. A name "Machine" written here is loaded as
        // "Prefab/Machine".
        std::ofstream(dir / "Resources" / "Prefab" / (name + ".json")) << text;
    }
    fs::path dir;
};

TEST_F(TemplateTest, BuildsTreeSetsFieldsAndResolvesReferencesBeforeAwake) {
    // Target names its object by id and Peer by child name, and both point at an object that
    // stands later in the document than the component using it. They can be resolved only once the
    // children exist.
    Write("Machine", R"({
      "name": "Machine", "tag": "Stage", "position": [1, 2, 3],
      "components": [{"type": "Holder", "Count": 7, "Pool": 5000, "Label": "添加", "Tint": "#FF8000", "Levels": [1, 2, 3],
                      "Target": {"ref": "goal"}, "Peer": {"path": "Goal"}}],
      "children": [
        {"name": "Goal", "id": "goal", "active": false, "components": [{"type": "Holder", "Speed": 2.5}]},
        {"name": "Chute", "rotation": [0, 90, 0]}
      ]})");
    GameObject* go = Resources::Instantiate("Prefab/Machine");
    ASSERT_NE(go, nullptr) << Resources::LastError();
    auto* h = go->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(go->tag(), "Stage");
    EXPECT_EQ(h->Count, 7);
    EXPECT_EQ(h->Pool, 5000); // the top of its range is allowed
    EXPECT_EQ(h->Label, "添加");
    // The middle byte of #FF8000 is 0x80, or 128, which becomes 128 / 255, about 0.502.
    EXPECT_NEAR(h->Tint.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(h->Levels, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(go->transform()->childCount(), 2);
    GameObject* goal = go->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(h->Target, goal);
    EXPECT_EQ(h->Peer.Get(), goal->GetComponent<Holder>());
    EXPECT_TRUE(h->targetSetAtAwake);
    EXPECT_FALSE(goal->activeSelf());
    EXPECT_FALSE(goal->GetComponent<Holder>()->awoken()); // inactive objects wake later
    EXPECT_NEAR(go->transform()->GetChild(1)->localEulerAngles().y, 90, 1e-3);
}

// Each case breaks one thing and lists pieces the error must contain, mostly the file name, the
// place and the reason. Places are paths into the JSON: /children/0/components/0 is the first
// component of the first child.
TEST_F(TemplateTest, BadDocumentsGiveErrorsNamingFileAndPlace) {
    struct Case {
        const char* name;
        const char* text; // null: no file at all
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Missing", nullptr, {"Missing.json", "missing"}},
        {"Malformed", "{\n  \"name\": \"x\",\n  \"components\": [ }\n", {"Malformed.json", "line 3", "malformed JSON"}},
        {"WrongField", R"({"children": [{"components": [{"type": "Holder", "Cuont": 3}]}]})",
         {"WrongField.json", "/children/0/components/0", "Holder has no field \"Cuont\""}},
        {"WrongType", R"({"components": [{"type": "Holder", "Count": "three"}]})",
         {"WrongType.json", "/components/0/Count", "expected a number"}},
        // Numbers the field's type cannot hold are refused, not wrapped or made infinite.
        {"IntTooLarge", R"({"components": [{"type": "Holder", "Count": 3000000000}]})",
         {"IntTooLarge.json", "/components/0/Count", "whole number from -2147483648 to 2147483647"}},
        {"FloatTooLarge", R"({"components": [{"type": "Holder", "Speed": 1e39}]})",
         {"FloatTooLarge.json", "/components/0/Speed", "within the range of a float"}},
        {"VectorTooLarge", R"({"components": [{"type": "Holder", "Offset": [0, -1e300, 0]}]})",
         {"VectorTooLarge.json", "/components/0/Offset", "within the range of a float"}},
        {"ListEntryTooLarge", R"({"components": [{"type": "Holder", "Levels": [1, 9223372036854775807]}]})",
         {"ListEntryTooLarge.json", "/components/0/Levels", "whole number from"}},
        {"OutOfItsRange", R"({"components": [{"type": "Holder", "Pool": 2000000000}]})",
         {"OutOfItsRange.json", "/components/0/Pool", "from 0 to 5000"}},
        {"UnknownType", R"({"components": [{"type": "Nope"}]})", {"UnknownType.json", "unknown component type"}},
        {"BadRef", R"({"components": [{"type": "Holder", "Target": {"ref": "ghost"}}]})",
         {"BadRef.json", "/components/0/Target", "no object with id \"ghost\""}},
        {"UnknownKey", R"({"nmae": "x"})", {"UnknownKey.json", "unknown key \"nmae\""}},
        {"NotObject", R"([1, 2])", {"NotObject.json", "must be a JSON object"}},
        // A number a double cannot hold is a JSON library error of its own kind, not a parse error.
        {"HugeNumber", "{\n  \"position\": [1e400, 0, 0]}", {"HugeNumber.json", "line 2", "number overflow"}},
        {"RefNotString", R"({"id": "a", "components": [{"type": "Holder", "Target": {"ref": 7}}]})",
         {"RefNotString.json", "/components/0/Target", "with a string"}},
        {"PathNotString", R"({"components": [{"type": "Holder", "Peer": {"path": ["A"]}}]})",
         {"PathNotString.json", "/components/0/Peer", "with a string"}},
        {"ListRefNotString", R"({"children": [{"components": [{"type": "Holder", "Target": {"path": null}}]}]})",
         {"ListRefNotString.json", "/children/0/components/0/Target", "with a string"}},
    };
    for (const auto& c : cases) {
        // With a null text no file is written, so the load meets a path that does not exist.
        if (c.text) Write(c.name, c.text);
        EXPECT_EQ(Resources::Instantiate(std::string("Prefab/") + c.name), nullptr) << c.name;
        for (const auto& piece : c.expected)
            EXPECT_NE(Resources::LastError().find(piece), std::string::npos)
                << c.name << ": \"" << Resources::LastError() << "\" lacks \"" << piece << "\"";
    }
    // Counted once after all the cases, so an object left behind by any one of them shows up here.
    EXPECT_EQ(SceneManager::GetActiveScene()->ObjectCount(), 0u); // nothing half-built
}

TEST_F(TemplateTest, ResourcePathsStayInsideTheAssetFolder) {
    // The third path starts inside the folder and then climbs out of it, so looking only at how a
    // path begins would not catch it. The error text matters too: a null result alone could also
    // mean that the file was not found.
    for (const char* p : {"../secret", "/etc/passwd", "Prefab/../../x"}) {
        EXPECT_EQ(Resources::LoadTemplate(p), nullptr) << p;
        EXPECT_NE(Resources::LastError().find("not a resource path"), std::string::npos) << p;
    }
}

TEST_F(TemplateTest, NestedTemplatesKeepTheirOwnReferences) {
    // Both copies in the box use the id "me". Each Target has to find the Core of its own copy;
    // one id table shared by the whole box could not tell the two apart.
    Write("Piece", R"({"name": "Piece", "components": [{"type": "Holder", "Target": {"ref": "me"}}],
                       "children": [{"name": "Core", "id": "me"}]})");
    Write("Box", R"({"name": "Box", "children": [{"template": "Prefab/Piece", "name": "A", "position": [1, 0, 0]},
                                                  {"template": "Prefab/Piece", "name": "B"}]})");
    GameObject* box = Resources::Instantiate("Prefab/Box");
    ASSERT_NE(box, nullptr) << Resources::LastError();
    for (int i = 0; i < 2; ++i) {
        GameObject* piece = box->transform()->GetChild(i)->gameObject();
        EXPECT_EQ(piece->GetComponent<Holder>()->Target, piece->transform()->GetChild(0)->gameObject());
    }
    // The name and position written beside "template" win over what the piece's own document says:
    // "A" replaces "Piece".
    EXPECT_EQ(box->transform()->GetChild(0)->gameObject()->Name(), "A");
    EXPECT_NEAR(box->transform()->GetChild(0)->localPosition().x, 1, 1e-6);
}

} // namespace
