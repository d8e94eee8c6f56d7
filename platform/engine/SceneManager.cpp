#include "platform/engine/SceneManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace kw {

namespace {
struct BuildEntry {
    std::string name;
    SceneManager::SceneBuilder builder;
};
// The scenes, their build list and their routines, owned by the engine.
struct SceneState {
    std::vector<BuildEntry> build;
    RoutineScheduler routines;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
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
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name) {
            b[i].builder = std::move(builder);
            return int(i);
        }
    b.push_back({std::move(name), std::move(builder)});
    return int(b.size()) - 1;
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
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Log::Error("SceneManager", "no scene with build index " + std::to_string(buildIndex));
        op->isDone = true;
        op->progress = 1;
        return op;
    }
    S().async.push_back(op);
    return op;
}

bool SceneManager::LoadSceneImmediate(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) return false;
    Switch(buildIndex);
    return true;
}

Scene* SceneManager::GetActiveScene() {
    auto& s = S();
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
        if (!found) found = s.Find(path);
    });
    return found;
}

void SceneManager::Switch(int buildIndex) {
    auto& s = S();
    if (s.active) s.active->Unload();
    s.active = std::make_unique<Scene>(s.build[size_t(buildIndex)].name, buildIndex, &s.routines);
    s.build[size_t(buildIndex)].builder(*s.active);
    if (onSceneLoaded) onSceneLoaded(*s.active);
}

void SceneManager::ProcessPendingLoads() {
    auto& s = S();
    // A background load takes a few frames to reach 0.9, then waits for permission to switch.
    for (size_t i = 0; i < s.async.size();) {
        auto op = s.async[i];
        if (op->progress < 0.9f) {
            ++op->_framesLoading;
            op->progress = std::min(0.9f, 0.3f * float(op->_framesLoading));
        }
        if (op->progress >= 0.9f && op->allowSceneActivation) {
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
        s.pending = -1;
        Switch(idx);
    }
}

void SceneManager::UnloadAll() {
    auto& s = S();
    if (s.active) s.active->Unload();
    if (s.persistent) s.persistent->Unload();
    s.active.reset();
    s.persistent.reset();
    s.async.clear();
    s.pending = -1;
}

} // namespace kw
