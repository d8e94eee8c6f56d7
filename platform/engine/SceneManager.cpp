/*
 * Holds the build list and the loaded scenes, and decides when one scene replaces another.
 * Requests are kept apart from the work: LoadScene stores an index and LoadSceneAsync queues an
 * operation, while ProcessPendingLoads performs them through Switch. Switch unloads the active
 * scene, makes the new one, runs its builder and then calls onSceneLoaded. Objects handed to
 * DontDestroyOnLoad live in a second scene that Switch leaves alone. Apart from the static
 * onSceneLoaded, the state sits in a SceneState that the engine owns and S() fetches.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/engine/Transform.h"

#include <filesystem>
#include <set>

namespace kw {

namespace {
struct BuildEntry {
    std::string name;
    SceneManager::SceneBuilder builder;
};
// The scenes, their build list and their routines, owned by the engine.
struct SceneState {
    std::vector<BuildEntry> build;
    // Declared before the scenes, so it is destroyed after them: both hold a pointer to it.
    RoutineScheduler routines;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    // Build index of the switch requested by LoadScene; -1 when there is none.
    int pending = -1;
    std::vector<std::shared_ptr<AsyncOperation>> async;
};
SceneState& S() {
    return Engine::Get().Subsystem<SceneState>([](Engine&) { return std::make_unique<SceneState>(); });
}
} // namespace

std::function<void(Scene&)> SceneManager::onSceneLoaded;

int SceneManager::AddToBuild(std::string name, SceneBuilder builder) {
    auto& b = S().build;
    // A known name keeps its index and gets the new builder, so an index returned earlier still
    // means the same scene.
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name) {
            b[i].builder = std::move(builder);
            return int(i);
        }
    b.push_back({std::move(name), std::move(builder)});
    return int(b.size()) - 1;
}

std::string SceneManager::SceneDocumentFile(const std::string& sceneName) {
    return (std::filesystem::path(Application::assetsPath()) / "Scenes" / (sceneName + ".json")).string();
}

bool SceneManager::BuildFromDocument(Scene& scene, const std::string& file, std::string& error) {
    // The document is read before anything is built, so a false return leaves the scene as it was.
    auto doc = TemplateDocument::SceneFromFile(file, error);
    if (!doc) return false;
    doc->InstantiateScene(scene);
    return true;
}

bool SceneManager::LoadBuildList(const std::string& file, std::string& error) {
    // Far more than a game ships; a longer list is a damaged file.
    constexpr size_t MAX_SCENES = 256;
    nlohmann::json root;
    if (!ReadJsonFile(file, "the build list of scenes", root, error)) return false;
    auto fail = [&](const std::string& place, const std::string& what) {
        error = file + ": " + place + ": " + what;
        return false;
    };
    if (!root.is_object()) return fail("/", "expected an object with \"scenes\"");
    for (auto& [k, v] : root.items())
        if (k != "scenes" && k != "comment") return fail("/", "unknown key \"" + k + "\" (a build list has scenes)");
    if (!root.contains("scenes") || !root["scenes"].is_array()) return fail("/scenes", "expected a list of scene names");
    const nlohmann::json& scenes = root["scenes"];
    if (scenes.empty()) return fail("/scenes", "the build list is empty");
    if (scenes.size() > MAX_SCENES) return fail("/scenes", "more than " + std::to_string(MAX_SCENES) + " scenes");
    // Filled aside and moved into the state at the end, so a fault in the last entry leaves the
    // old list in use.
    std::vector<BuildEntry> build;
    std::set<std::string> seen;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string place = "/scenes/" + std::to_string(i);
        if (!scenes[i].is_string())
            return fail(place, "expected a scene name, got " + JsonExcerpt(scenes[i]));
        const std::string name = scenes[i].get<std::string>();
        // A name is a file in the scene folder, never a path out of it.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
            return fail(place, "\"" + name + "\" is not a scene name");
        // ["Game", "Menu", "Game"] fails at /scenes/2. BuildIndexOf returns the first match, so a
        // second entry could not be reached by name.
        if (!seen.insert(name).second) return fail(place, "the scene \"" + name + "\" is listed twice");
        std::string docError;
        // Parsed here as a check and then dropped; the builder below reads the file again at load
        // time.
        if (!TemplateDocument::SceneFromFile(SceneDocumentFile(name), docError)) {
            error = docError + " (scene " + std::to_string(i) + " of " + file + ")";
            return false;
        }
        // Holds its own copy of the name, since it outlives this loop. A builder returns nothing,
        // so a file damaged after the check is reported through the log.
        build.push_back({name, [name](Scene& scene) {
                             std::string err;
                             if (!BuildFromDocument(scene, SceneDocumentFile(name), err))
                                 Log::Error("SceneManager", "scene \"" + name + "\" stays empty: " + err);
                         }});
    }
    S().build = std::move(build);
    return true;
}

int SceneManager::SceneCountInBuildSettings() { return int(S().build.size()); }

int SceneManager::BuildIndexOf(const std::string& name) {
    auto& b = S().build;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name) return int(i);
    return -1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Error("SceneManager", "no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // There is one slot: a second call before the switch replaces the first.
    S().pending = buildIndex;
}

void SceneManager::LoadScene(const std::string& name) {
    int i = BuildIndexOf(name);
    if (i < 0) {
        Log::Error("SceneManager", "no scene named '" + name + "' in the build list");
        return;
    }
    LoadScene(i);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->_buildIndex = buildIndex;
    // A bad index still yields an operation, already done and not queued, so callers can poll it
    // without a null check.
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Error("SceneManager", "no scene with build index " + std::to_string(buildIndex));
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    S().async.push_back(op);
    return op;
}

// Switches inside the call, so on return the old scene's objects are gone and pointers to them are
// invalid. Objects moved to the persistent scene survive.
bool SceneManager::LoadSceneImmediate(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) return false;
    Switch(buildIndex);
    return true;
}

Scene* SceneManager::GetActiveScene() {
    auto& s = S();
    // Made on demand, so callers get a scene even before the first load; index -1 marks it as
    // outside the build list. ActiveIfLoaded creates nothing, which keeps the frame loop's passes
    // from making empty scenes.
    if (!s.active) s.active = std::make_unique<Scene>("Untitled", -1, &s.routines);
    return s.active.get();
}

Scene* SceneManager::Persistent() {
    auto& s = S();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1, &s.routines);
    return s.persistent.get();
}

void SceneManager::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // The whole tree moves, from its topmost parent down, even when go is a child deep inside it.
    Persistent()->Adopt(go->transform()->root()->gameObject());
}

RoutineScheduler& SceneManager::Routines() { return S().routines; }

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    ForEachLoadedScene([&](Scene& s) { out.push_back(&s); });
    return out;
}

Scene* SceneManager::ActiveIfLoaded() { return S().active.get(); }
Scene* SceneManager::PersistentIfLoaded() { return S().persistent.get(); }

GameObject* SceneManager::Find(std::string_view path) {
    GameObject* found = nullptr;
    ForEachLoadedScene([&](Scene& s) {
        // The walk cannot be stopped early, so this check keeps the first hit: the active scene
        // takes precedence over the persistent one.
        if (!found) found = s.Find(path);
    });
    return found;
}

void SceneManager::Switch(int buildIndex) {
    auto& s = S();
    if (s.active) s.active->Unload();
    s.active = std::make_unique<Scene>(s.build[size_t(buildIndex)].name, buildIndex, &s.routines);
    // The new scene is already in s.active when its builder runs, so code called during the build
    // gets it from GetActiveScene.
    s.build[size_t(buildIndex)].builder(*s.active);
    if (onSceneLoaded) onSceneLoaded(*s.active);
}

void SceneManager::ProcessPendingLoads() {
    auto& s = S();
    // A background load takes a few frames to reach 0.9, then waits for permission to switch.
    for (size_t i = 0; i < s.async.size();) {
        // This copy of the pointer keeps the operation alive after the erase below.
        auto op = s.async[i];
        if (op->progress < 0.9f) {
            ++op->_framesLoading;
            // Progress counts calls, not work done: 0.3, 0.6, then 0.9 on the third, and the
            // switch can follow in that same call.
            op->progress = std::min(0.9f, 0.3f * float(op->_framesLoading));
        }
        if (op->progress >= 0.9f && op->allowSceneActivation) {
            // Removed before Switch, which runs builders and callbacks that may queue further
            // loads. The index stays put afterwards, as the next operation has moved into this
            // place.
            s.async.erase(s.async.begin() + long(i));
            Switch(op->_buildIndex);
            op->progress = 1;
            op->isDone = true;
            for (auto& f : op->completed) f();
            continue;
        }
        ++i;
    }
    if (s.pending >= 0) {
        int idx = s.pending;
        // Cleared first, so a LoadScene made while the new scene is built stays pending for the
        // next call. As this switch comes after the background loads, its scene is the one left
        // active when both happen in one call.
        s.pending = -1;
        Switch(idx);
    }
    Resources::RunRequestedUnload();
}

void SceneManager::UnloadAll() {
    auto& s = S();
    // Both scenes are unloaded before either is freed, so OnDestroy code in one can still reach
    // the other. The pending index is cleared last, which also drops a load requested by that
    // code. The build list stays.
    if (s.active) s.active->Unload();
    if (s.persistent) s.persistent->Unload();
    s.active.reset();
    s.persistent.reset();
    s.async.clear();
    s.pending = -1;
}

} // namespace kw
