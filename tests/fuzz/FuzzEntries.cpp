/*
 * Hands raw bytes to each loader, from memory or through a scratch file where the loader wants a
 * path, and then uses whatever was accepted. Refused input simply ends the call; a crash or an
 * escaping exception is what the callers look for. The log handler, type registration and scratch
 * folder are set up once per process and shared by later calls. The template and scene entries
 * build into the engine's active scene and reset the engine afterwards, so inputs stay
 * independent.
 */
#include "tests/fuzz/FuzzEntries.h"

#include "game/save/GameData.h"
#include "platform/engine/Application.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogHandler.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/input/AutoTapperSettings.h"
#include "platform/input/InputState.h"
#include "platform/input/ScriptInputBackend.h"
#include "platform/save/SaveSerializer.h"
#include "platform/standins/AdNetworkSimulation.h"
#include "sdk/core/TavlinSettings.h"
#include "tests/game/GameWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Millions of inputs each log an error; writing them would be all the fuzzer measures.
struct QuietLog : kw::LogHandler {
    void Write(kw::LogLevel, std::string_view, std::string_view, std::string_view) override {}
};

void Quiet() {
    static const bool once = [] {
        kw::Log::SetHandler(std::make_shared<QuietLog>());
        return true;
    }();
    (void)once;
}

// A folder of this process's own, emptied before each input.
const fs::path& ScratchFolder() {
    // The process id keeps fuzzers running side by side apart; SaveFile empties this folder and
    // would otherwise delete another process's input.
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("kw-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// ClearWorld resets the engine after an input without registering anything again, so the entries
// rely on the registrations outliving that reset.
void RegisterTypesOnce() {
    static const bool once = [] {
        game_test::FreshGameWorld(1);
        // Nested templates resolve against the shipped assets; a game scene saves in the scratch folder.
        kw::Application::SetAssetsPath(KERNELWORKS_ASSET_DIR);
        kw::Application::SetPersistentDataPath((ScratchFolder() / "data").string());
        return true;
    }();
    (void)once;
}

// Nothing built from one input may be there for the next.
void ClearWorld() {
    game_test::ClearGameWorld();
}

} // namespace

void SaveFile(std::string_view bytes) {
    Quiet();
    const fs::path& dir = ScratchFolder();
    std::error_code ec;
    // The serializer falls back to a backup beside the save, so a file left by an earlier input
    // could change what this one loads.
    for (const auto& e : fs::directory_iterator(dir, ec))
        fs::remove_all(e.path(), ec);
    const fs::path file = dir / "GameSave.json";
    {
        // The inner scope closes the stream, so the bytes are written out before the serializer
        // reads them.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    kw::SaveSerializer serializer(file.string(), {"GameData"});
    const nlohmann::json stored = serializer.Load<nlohmann::json>("GameData", nullptr);
    if (stored.is_null()) return;
    // GameDataError is the accepted way to refuse a record. Any other exception escapes to the
    // caller and counts as a failure.
    try {
        game::GameData record = game::GameData::FromJson(stored);
        // What a stage set-up and the next save do with it.
        for (int stage = 0; stage < game::GameData::STAGE_COUNT; ++stage)
            record.CopyProgress(record.Max_Stage_Level, stage, record.Popcorn_Level[stage],
                                record.Income_Level[stage], record.Object_Level[stage]);
        serializer.Save("GameData", record);
    } catch (const game::GameDataError&) {
    }
}

void TemplateDocument(std::string_view bytes) {
    Quiet();
    RegisterTypesOnce();
    nlohmann::json root;
    // The parser returns a fault, so true means the text was not JSON.
    if (kw::ParseJsonText(bytes, root)) return;
    std::string error;
    auto doc = kw::TemplateDocument::FromJson(std::move(root), "fuzz.json", "Prefab/Fuzz", error);
    // A refused document comes back empty; the world is cleared either way.
    if (doc) doc->Instantiate(*kw::SceneManager::GetActiveScene());
    ClearWorld();
}

void SceneDocument(std::string_view bytes) {
    Quiet();
    RegisterTypesOnce();
    const fs::path file = ScratchFolder() / "scene.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string error;
    auto doc = kw::TemplateDocument::SceneFromFile(file.string(), error);
    if (doc) doc->InstantiateScene(*kw::SceneManager::GetActiveScene());
    ClearWorld();
}

void InputScript(std::string_view bytes) {
    Quiet();
    std::string error;
    auto script = kw::ScriptInputBackend::Parse(bytes, "fuzz.jsonl", error);
    if (!script) return;
    kw::InputState state;
    state.SetScreenSize(540, 960);
    // A frame per event time, as the game would poll it.
    for (const auto& e : script->Events()) {
        // Events that share a time still get a frame each, so polling is also tried with no time
        // passing between frames.
        state.BeginFrame(e.time);
        script->Poll(state, e.time);
        state.EndFrame();
    }
}

void AutotapSettings(std::string_view bytes) {
    std::string error;
    kw::AutoTapperSettings::Parse(bytes, error);
}

void SettingsDocument(std::string_view bytes) {
    Quiet();
    nlohmann::json doc;
    if (kw::ParseJsonText(bytes, doc)) return;
    // Both readers take the same document and add to one list of warnings, which is dropped: only
    // their survival matters here.
    kw::FieldWarnings warnings;
    Quillfen::TavlinSettings::FromJson(doc, "fuzz.json", warnings);
    kw::AdNetworkSimulation::FromJson(doc, "fuzz.json", warnings);
}

} // namespace fuzz
