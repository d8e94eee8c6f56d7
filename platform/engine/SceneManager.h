#pragma once
// The build list of scenes, the active scene, the scene kept across loads, and (background) scene loading.
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw {

// Progress of a background load; the switch waits while allowSceneActivation is false.
class AsyncOperation {
public:
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    std::vector<std::function<void()>> completed;

private:
    friend class SceneManager;
    int _buildIndex = -1;
    int _framesLoading = 0;
};

class SceneManager {
public:
    using SceneBuilder = std::function<void(Scene&)>;

    static int AddToBuild(std::string name, SceneBuilder builder);
    // Replaces the build list with the one in a document {"scenes": ["Game", ...]}; scene "Game" is
    // built from the scene document Scenes/Game.json, read again at each load so a changed layout needs
    // no rebuild. Every scene document is checked now: on any fault the list is left as it was and
    // error says "<file>: <place>: <what>".
    static bool LoadBuildList(const std::string& file, std::string& error);
    // The scene document of a scene name, under the current asset folder.
    static std::string SceneDocumentFile(const std::string& sceneName);
    // Builds a scene document's objects into scene; false (and error) when it is missing or damaged.
    static bool BuildFromDocument(Scene& scene, const std::string& file, std::string& error);
    static int SceneCountInBuildSettings();
    static int BuildIndexOf(const std::string& name);

    // The switch happens at the end of the current frame, like every scene change.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Makes a scene now (start-up and tests); returns false for an unknown index.
    static bool LoadSceneImmediate(int buildIndex);

    static Scene* GetActiveScene();
    static Scene* Persistent();
    static void DontDestroyOnLoad(GameObject* go);
    static RoutineScheduler& Routines();
    // Every loaded scene, the persistent one last.
    static std::vector<Scene*> LoadedScenes();
    // The same without a list: the frame loop's passes use this.
    template <class F> static void ForEachLoadedScene(F&& f) {
        if (Scene* s = ActiveIfLoaded()) f(*s);
        if (Scene* s = PersistentIfLoaded()) f(*s);
    }
    static GameObject* Find(std::string_view nameOrPath);

    // Frame loop: advances background loads and performs a pending switch.
    static void ProcessPendingLoads();
    static void UnloadAll();
    static std::function<void(Scene&)> onSceneLoaded;

private:
    static void Switch(int buildIndex);
    static Scene* ActiveIfLoaded();
    static Scene* PersistentIfLoaded();
};

} // namespace kw
