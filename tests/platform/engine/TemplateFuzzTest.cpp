#include "platform/engine/Engine.h"
#include "platform/engine/ComponentRegistry.h"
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

class Probe : public Component {
public:
    const char* TypeName() const override { return "Probe"; }
    int Count = 0;
    std::vector<float> Values;
    Vector3 Offset;
    GameObject* Target = nullptr;
};

// Thousands of damaged copies of a good document: each either loads and instantiates, or is refused with
// an error that names the file. None may crash or hang.
TEST(TemplateFuzz, DamagedDocumentsAreRefusedWithTheFileNamed) {
    ComponentRegistry::Register<Probe>("Probe")
        .Field("Count", &Probe::Count)
        .Field("Values", &Probe::Values)
        .Field("Offset", &Probe::Offset)
        .Field("Target", &Probe::Target);
    const std::string good = R"({"name": "Root", "id": "root", "position": [1, 2, 3], "components": [
        {"type": "Probe", "Count": 3, "Values": [1.5, 2], "Offset": [0, 1, 0], "Target": {"ref": "kid"}}],
        "children": [{"name": "Kid", "id": "kid", "active": false, "rotation": [0, 90, 0],
                      "components": [{"type": "Probe", "Target": {"path": "."}}]}]})";
    const std::string alphabet = "{}[]\",:0123456789.-eE truefalsnul\\";
    const auto file = (std::filesystem::temp_directory_path() / ("kw_fuzz_" + std::to_string(::getpid()) + ".json")).string();
    std::mt19937 rng(1234);
    Engine::Get().Reset();
    auto previous = Log::SetHandler(std::make_shared<Quiet>());
    int loaded = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0: text.erase(at, 1 + rng() % 3); break;
            case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            default: text[at] = alphabet[rng() % alphabet.size()]; break;
            }
        }
        std::ofstream(file, std::ios::trunc) << text;
        std::string error;
        auto doc = TemplateDocument::FromFile(file, "Fuzz", error);
        if (doc) {
            ++loaded;
            EXPECT_NE(doc->Instantiate(*SceneManager::GetActiveScene()), nullptr) << text;
        } else {
            ++refused;
            EXPECT_NE(error.find(file), std::string::npos) << "\"" << error << "\" for: " << text;
        }
        if (round % 100 == 0) SceneManager::UnloadAll();
    }
    SceneManager::UnloadAll();
    Log::SetHandler(previous);
    std::filesystem::remove(file);
    // Both outcomes must occur, or the damage was not reaching the checks.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 1000);
}

} // namespace
