/*
 * Feeds randomly damaged documents to the template, scene and build list loaders and checks that
 * each is either accepted and usable or refused with an error naming its file. Each round damages
 * a copy of a good text, writes it to a temporary file, loads it and counts the outcome. The log
 * handler is replaced by a silent one for the length of a run and put back afterwards. The minimum
 * counts at the end guard against runs in which the damage has no effect.
 */
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace kw;

namespace {

// Thousands of refusals would flood the test log.
class Quiet : public LogHandler {
public:
    void Write(LogLevel, std::string_view, std::string_view, std::string_view) override {}
};

// Has a number, a list, a vector and an object reference, so that damage can reach the reading of
// each kind of value.
class Probe : public Component {
public:
    const char* TypeName() const override { return "Probe"; }
    int Count = 0;
    std::vector<float> Values;
    Vector3 Offset;
    GameObject* Target = nullptr;
};

// Damages one character in one to four places of text.
std::string Damage(std::string text, std::mt19937& rng) {
    // Made of JSON punctuation, digits and the letters of true, false and null, so that many
    // damaged texts stay close to JSON and get past the first checks of the parser.
    const std::string alphabet = "{}[]\",:0123456789.-eE truefalsnul\\";
    int edits = 1 + int(rng() % 4);
    // The test for empty text comes before the modulo below, which would otherwise divide by zero
    // once everything has been erased.
    for (int e = 0; e < edits && !text.empty(); ++e) {
        size_t at = rng() % text.size();
        switch (rng() % 3) {
        // Removes one to three characters; near the end erase takes just what is left.
        case 0: text.erase(at, 1 + rng() % 3); break;
        case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        default: text[at] = alphabet[rng() % alphabet.size()]; break;
        }
    }
    return text;
}

// Thousands of damaged copies of a good document: each either loads and instantiates, or is refused with
// an error that names the file. None may crash or hang.
TEST(TemplateFuzz, DamagedDocumentsAreRefusedWithTheFileNamed) {
    ComponentRegistry::Register<Probe>("Probe")
        .Field("Count", &Probe::Count)
        .Field("Values", &Probe::Values)
        .Field("Offset", &Probe::Offset)
        .Field("Target", &Probe::Target);
    // The root refers to its child by id and the child to an object by path, so damage can also
    // break references and not just syntax.
    const std::string good = R"({"name": "Root", "id": "root", "position": [1, 2, 3], "components": [
        {"type": "Probe", "Count": 3, "Values": [1.5, 2], "Offset": [0, 1, 0], "Target": {"ref": "kid"}}],
        "children": [{"name": "Kid", "id": "kid", "active": false, "rotation": [0, 90, 0],
                      "components": [{"type": "Probe", "Target": {"path": "."}}]}]})";
    // The process id in the name keeps test runs going on at the same time from writing to the
    // same file.
    const auto file = (std::filesystem::temp_directory_path() / ("kw_fuzz_" + std::to_string(::getpid()) + ".json")).string();
    // With a fixed seed each run damages the text in the same way, so a failing round can be
    // repeated. The generator is used directly, because the results of the standard distributions
    // may differ between libraries.
    std::mt19937 rng(1234);
    Engine::Get().Reset();
    auto previous = Log::SetHandler(std::make_shared<Quiet>());
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = Damage(good, rng);
        std::ofstream(file, std::ios::trunc) << text;
        std::string error;
        auto doc = TemplateDocument::FromFile(file, "Fuzz", error);
        if (doc) {
            ++loaded;
            // Being accepted is not enough: the document must also produce an object, which shows
            // damage that the loader let through.
            EXPECT_NE(doc->Instantiate(*SceneManager::GetActiveScene()), nullptr) << text;
        } else {
            ++refused;
            EXPECT_NE(error.find(file), std::string::npos) << "\"" << error << "\" for: " << text;
        }
        // Accepted documents add objects to the active scene, so it is emptied every hundred
        // rounds to keep them from piling up.
        if (round % 100 == 0) SceneManager::UnloadAll();
    }
    SceneManager::UnloadAll();
    Log::SetHandler(previous);
    std::filesystem::remove(file);
    // Both outcomes must occur, or the damage was not reaching the checks.
    EXPECT_GT(loaded, 0);
    // More than a third of the 3000 rounds have to be refused.
    EXPECT_GT(refused, 1000);
}

// The same for scene documents, whose objects refer to each other, and for the build list that names them.
TEST(TemplateFuzz, DamagedSceneDocumentsAndBuildListsAreRefusedWithTheFileNamed) {
    ComponentRegistry::Register<Probe>("Probe").Field("Count", &Probe::Count).Field("Target", &Probe::Target);
    const std::string goodScene = R"({"name": "S", "objects": [
        {"name": "A", "id": "a", "scale": [2, 2, 2], "children": [{"name": "B", "active": false}]},
        {"name": "C", "components": [{"type": "Probe", "Count": 1, "Target": {"ref": "a"}}]},
        {"name": "D", "components": [{"type": "Probe", "Target": {"path": "A/B"}}]}]})";
    // Names the scene document written below, so a damaged name here leads to a scene that does
    // not exist.
    const std::string goodList = R"({"scenes": ["Fuzz"]})";
    const auto folder = std::filesystem::temp_directory_path() / ("kw_fuzz_scenes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Scenes");
    const std::string assetsBefore = Application::assetsPath();
    Application::SetAssetsPath(folder.string());
    const std::string sceneFile = SceneManager::SceneDocumentFile("Fuzz");
    const std::string listFile = (folder / "Scenes" / "BuildList.json").string();
    std::mt19937 rng(4321);
    SceneManager::UnloadAll();
    auto previous = Log::SetHandler(std::make_shared<Quiet>());
    int loaded = 0, refused = 0;
    for (int round = 0; round < 2000; ++round) {
        // Odd rounds damage the list over a good scene; even rounds the scene.
        const bool list = round % 2 == 1;
        const std::string text = Damage(list ? goodList : goodScene, rng);
        // Both files are written anew in each round, so damage from the round before never mixes
        // with that of the present one.
        std::ofstream(sceneFile, std::ios::trunc) << (list ? goodScene : text);
        std::ofstream(listFile, std::ios::trunc) << (list ? text : goodList);
        std::string error;
        // Loading the list also checks the scenes it names, so damage to either file shows up in
        // this one call.
        if (SceneManager::LoadBuildList(listFile, error)) {
            ++loaded;
            // A list that was accepted must have only scenes that can be loaded, so each of its
            // places is tried.
            for (int i = 0; i < SceneManager::SceneCountInBuildSettings(); ++i)
                EXPECT_TRUE(SceneManager::LoadSceneImmediate(i)) << text;
        } else {
            ++refused;
            EXPECT_NE(error.find(list ? listFile : sceneFile), std::string::npos) << "\"" << error << "\" for: " << text;
        }
    }
    SceneManager::UnloadAll();
    Log::SetHandler(previous);
    // The path is process-wide and would otherwise go on pointing at the folder removed next.
    Application::SetAssetsPath(assetsBefore);
    std::filesystem::remove_all(folder);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 500);
}

} // namespace
