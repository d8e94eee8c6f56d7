/*
 * Builds scenes from JSON documents written into a temporary assets folder and checks the objects,
 * the references between them, and the errors for damaged input. The fixture points the
 * application at that folder, the tests write scene documents and a build list there, and
 * SceneManager reads them back. The Wiring component records what was already set when its Awake
 * ran, which makes the order of building visible. A refused document has to leave the scene empty,
 * and a refused build list has to leave the earlier list in use.
 */
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Transform.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kw;
namespace fs = std::filesystem;

namespace {

// Stands in for a controller that is handed objects elsewhere in its scene.
class Wiring : public Component {
  public:
    // The same name is used for registration and as the "type" in the documents below.
    const char* TypeName() const override { return "Wiring"; }
    Ref<GameObject> Panel;
    Ref<Transform> Pivot;
    Ref<Wiring> Peer;
    int Level = 0;
    // Whether the references were set when Awake ran; and which Awake ran before this one.
    bool wiredAtAwake = false;
    // Stays at -1 until Awake runs, so an object that was never woken can be told from the first
    // one woken, which gets 0.
    int awakeOrder = -1;
    // Shared by all instances and therefore carried from test to test unless SetUp puts it back to
    // 0.
    inline static int awakes = 0;
    void Awake() override {
        // Peer is left out on purpose of the count: the Helper object in the document below has no
        // Peer, and would otherwise never pass as wired.
        wiredAtAwake = bool(Panel) && bool(Pivot);
        awakeOrder = awakes++;
    }
};

class SceneDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The keys given here are the field names a document may use; a key outside this list,
        // such as "Levle", is refused.
        ComponentRegistry::Register<Wiring>("Wiring")
            .Field("Panel", &Wiring::Panel)
            .Field("Pivot", &Wiring::Pivot)
            .Field("Peer", &Wiring::Peer)
            .Field("Level", &Wiring::Level);
        Wiring::awakes = 0;
        // The assets path belongs to the whole process, so the old value is kept and put back in
        // TearDown for the tests that follow.
        _assetsBefore = Application::assetsPath();
        Application::SetAssetsPath(assets.Path().string());
        // An output file stream does not create folders, so without this the documents would
        // silently not be written.
        fs::create_directories(assets.Path() / "Scenes");
        Engine::Get().Reset();
    }
    void TearDown() override {
        Engine::Get().Reset();
        Application::SetAssetsPath(_assetsBefore);
    }
    std::string WriteScene(const std::string& name, const std::string& text) const {
        const std::string file = SceneManager::SceneDocumentFile(name);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the path is returned.
        std::ofstream(file) << text;
        return file;
    }
    std::string WriteList(const std::string& text) const {
        const std::string file = (assets.Path() / "Scenes" / "BuildList.json").string();
        std::ofstream(file) << text;
        return file;
    }

    TempFolder assets;
    LogCapture log;

  private:
    std::string _assetsBefore;
};

// A document with references in both forms, by id and by path. Controller points at Helper, which
// comes after it in the list, so its Peer can be resolved only once the later objects exist. Panel
// starts inactive and must still be found as a target.
const char* MACHINE = R"({
  "name": "Machine",
  "objects": [
    {"name": "Pivot", "id": "pivot", "position": [0, 5, 0], "children": [{"name": "Camera", "position": [0, 1, -10]}]},
    {"name": "Canvas", "children": [{"name": "Panel", "id": "panel", "active": false}]},
    {"name": "Controller", "components": [{"type": "Wiring", "Panel": {"ref": "panel"}, "Pivot": {"ref": "pivot"},
                                            "Peer": {"path": "Helper"}, "Level": 3}]},
    {"name": "Helper", "components": [{"type": "Wiring", "Panel": {"path": "Canvas/Panel"}, "Pivot": {"path": "Pivot/Camera"}}]}
  ]})";

TEST_F(SceneDocumentTest, ObjectsAreRootsInOrderAndReferencesAcrossThemAreSetBeforeAnyAwake) {
    std::string error;
    Scene& scene = *SceneManager::GetActiveScene();
    ASSERT_TRUE(SceneManager::BuildFromDocument(scene, WriteScene("Machine", MACHINE), error)) << error;

    std::vector<std::string> roots;
    for (GameObject* go : scene.RootObjects())
        roots.push_back(go->Name());
    EXPECT_EQ(roots, (std::vector<std::string>{"Pivot", "Canvas", "Controller", "Helper"}));
    GameObject* camera = scene.Find("Pivot/Camera");
    ASSERT_NE(camera, nullptr);
    // The position read here is the world position: 5 from Pivot plus 1 from Camera's own offset
    // gives 6.
    EXPECT_FLOAT_EQ(camera->transform()->position().y, 6);
    Transform* panel = scene.Find("Canvas")->transform()->Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->gameObject()->activeSelf());

    auto* controller = scene.Find("Controller")->GetComponent<Wiring>();
    auto* helper = scene.Find("Helper")->GetComponent<Wiring>();
    ASSERT_TRUE(controller && helper);
    EXPECT_EQ(controller->Level, 3);
    EXPECT_EQ(controller->Panel.Get(), panel->gameObject());
    EXPECT_EQ(controller->Pivot.Get(), scene.Find("Pivot")->transform());
    // A path names an object of the scene, not of the first object's subtree.
    EXPECT_EQ(controller->Peer.Get(), helper);
    EXPECT_EQ(helper->Pivot.Get(), camera->transform());
    // Even the later object's references are in place when the earlier one wakes.
    EXPECT_TRUE(controller->wiredAtAwake);
    EXPECT_TRUE(helper->wiredAtAwake);
    // Awake follows the order of the document, so Controller wakes before Helper although it
    // refers to it.
    EXPECT_LT(controller->awakeOrder, helper->awakeOrder);
    EXPECT_TRUE(log.AtLeast(LogLevel::Warning).empty());
}

TEST_F(SceneDocumentTest, DamagedSceneDocumentsNameTheFileAndThePlaceAndBuildNothing) {
    struct Case {
        const char* text;
        const char* place; // expected in the error after the file name
    };
    // Each row pairs a damaged document with the text its error has to contain, mostly the path to
    // the faulty value, with list positions counted from 0. A null text means that no file is
    // written. The number 1e400 is valid JSON syntax but too large for a double.
    const Case cases[] = {
        {nullptr, "missing"},
        {R"({"objects": [ {"name": "A"}, )", "line 1"},
        {R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "number overflow"},
        {R"([{"name": "A"}])", ": /: a scene document must be a JSON object"},
        {R"({"objects": {"name": "A"}})", "/objects"},
        {R"({"name": "S", "objects": [], "layout": 1})", "unknown key \"layout\""},
        {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Nope"}]}]})",
         "/objects/1/components/0/type"},
        {R"({"objects": [{"components": [{"type": "Wiring", "Levle": 2}]}]})",
         "/objects/0/components/0: Wiring has no field \"Levle\""},
        {R"({"objects": [{"components": [{"type": "Wiring", "Level": "two"}]}]})",
         "/objects/0/components/0/Level"},
        {R"({"objects": [{"children": [{"position": [1, 2]}]}]})", "/objects/0/children/0/position"},
        {R"({"objects": [{"components": [{"type": "Wiring", "Panel": {"ref": "gone"}}]}]})",
         "no object with id \"gone\""},
        {R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id"},
    };
    for (const Case& c : cases) {
        const std::string file = SceneManager::SceneDocumentFile("Broken");
        // Clears away the document of the row before, so that a row without text really meets a
        // missing file.
        fs::remove(file);
        if (c.text) WriteScene("Broken", c.text);
        std::string error;
        // A scene of its own for each row, so nothing built by another row can be mistaken for a
        // leftover of this one.
        Scene scene("Broken", -1, &SceneManager::Routines());
        EXPECT_FALSE(SceneManager::BuildFromDocument(scene, file, error)) << (c.text ? c.text : "(no file)");
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the file name.
        EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.place), std::string::npos) << "expected \"" << c.place << "\" in: " << error;
        // In the row with "Nope" object A is sound and only B is damaged. A must not remain
        // either, so a refusal covers the whole document.
        EXPECT_TRUE(scene.Objects().empty()) << error;
    }
}

TEST_F(SceneDocumentTest, BuildListOrdersTheScenesAndEachLoadReadsItsDocumentAgain) {
    WriteScene("Title", R"({"objects": [{"name": "Logo"}]})");
    WriteScene("Play", MACHINE);
    std::string error;
    ASSERT_TRUE(SceneManager::LoadBuildList(WriteList(R"({"scenes": ["Title", "Play"]})"), error)) << error;
    EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 2);
    EXPECT_EQ(SceneManager::BuildIndexOf("Play"), 1);

    // Scenes are loaded by their place in the list, so 1 is Play.
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(1));
    EXPECT_EQ(SceneManager::GetActiveScene()->Name(), "Play");
    EXPECT_NE(SceneManager::Find("Controller"), nullptr);

    // A designer moves the logo; the next load shows it without a rebuild.
    WriteScene("Title", R"({"objects": [{"name": "Logo", "position": [0, 3, 0]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(0));
    ASSERT_NE(SceneManager::Find("Logo"), nullptr);
    EXPECT_FLOAT_EQ(SceneManager::Find("Logo")->transform()->position().y, 3);

    // Damaged after the list was read: the load logs the file and leaves the scene empty, no crash.
    WriteScene("Title", R"({"objects": [{"name": 7}]})");
    // The load still reports success, because the index is valid and the scene does become active.
    // The damage shows only in the log and in the empty scene.
    ASSERT_TRUE(SceneManager::LoadSceneImmediate(0));
    EXPECT_TRUE(SceneManager::GetActiveScene()->Objects().empty());
    EXPECT_NE(log.Joined().find("Title.json: /objects/0/name"), std::string::npos) << log.Joined();
}

TEST_F(SceneDocumentTest, DamagedBuildListsAreRefusedAndTheListInUseIsKept) {
    WriteScene("Title", R"({"objects": [{"name": "Logo"}]})");
    // This document is well-formed JSON but names an unregistered component type, so it is caught
    // only if the list loader looks inside the scenes it names.
    WriteScene("Bad", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    std::string error;
    // A good list has to be in use first; the checks at the end of the loop are about keeping it.
    ASSERT_TRUE(SceneManager::LoadBuildList(WriteList(R"({"scenes": ["Title"]})"), error)) << error;

    struct Case {
        const char* text;
        const char* expected;
    };
    // The rows go from an absent or cut-off list, through wrong shapes and names, to lists that
    // are sound themselves but name a scene that is absent or damaged. In those last cases the
    // error names the scene's file, as in "Bad.json".
    const Case cases[] = {
        {nullptr, "BuildList.json: missing"},
        {R"({"scenes": ["Title",)", "BuildList.json: line 1"},
        {R"({"scenes": "Title"})", "BuildList.json: /scenes: expected a list"},
        {R"({"scenes": []})", "BuildList.json: /scenes: the build list is empty"},
        {R"({"scenes": ["Title", 2]})", "BuildList.json: /scenes/1"},
        {R"({"scenes": ["../Title"]})", "BuildList.json: /scenes/0"},
        {R"({"scenes": ["Title", "Title"]})",
         "BuildList.json: /scenes/1: the scene \"Title\" is listed twice"},
        {R"({"scenes": ["Title", "Absent"]})", "Absent.json: missing"},
        {R"({"scenes": ["Bad"]})", "Bad.json: /objects/0/components/0/type"},
        {R"({"scene": ["Title"]})", "BuildList.json: /: unknown key \"scene\""},
    };
    for (const Case& c : cases) {
        const std::string file = (assets.Path() / "Scenes" / "BuildList.json").string();
        fs::remove(file);
        if (c.text) WriteList(c.text);
        // The string is shared by all rows, so an old message could otherwise satisfy the search
        // for the expected text.
        error.clear();
        EXPECT_FALSE(SceneManager::LoadBuildList(file, error)) << (c.text ? c.text : "(no file)");
        EXPECT_NE(error.find(c.expected), std::string::npos)
            << "expected \"" << c.expected << "\" in: " << error;
        EXPECT_EQ(SceneManager::SceneCountInBuildSettings(), 1) << error;
        // The count alone is not enough: the list holding only "Bad" also has one entry. Finding
        // Title still at 0 shows that the old list was kept.
        EXPECT_EQ(SceneManager::BuildIndexOf("Title"), 0);
    }
}

} // namespace
