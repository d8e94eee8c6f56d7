#pragma once
// Owns the game objects of one loaded scene and drives their event functions in the documented order.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RoutineScheduler.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Scene {
public:
    Scene(std::string name, int buildIndex, RoutineScheduler* routines);
    ~Scene();

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }

    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Marks for destruction at the end of the frame; the object still answers until then.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    // Takes an object (and its subtree) from another scene, keeping it alive; used to keep objects across loads.
    void Adopt(GameObject* go);

    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : _objects)
            if (includeInactive || o->activeInHierarchy())
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : _objects)
            if (includeInactive || o->activeInHierarchy())
                for (T* c : o->GetComponents<T>()) out.push_back(c);
        return out;
    }

    // Template construction: Awake waits until the whole tree is built and referenced.
    void HoldAwake(GameObject* root);
    void ReleaseAwake(GameObject* root);

    // Frame phases, called by the frame loop.
    void RunStarts();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void FlushDestroyed();
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();
    // OnDisable and OnDestroy for everything, before the scene is dropped.
    void Unload();

    RoutineScheduler& Routines() { return *_routines; }
    size_t ObjectCount() const { return _objects.size(); }

    // Used by GameObject and Component when their state changes.
    void DeliverActivation(Component* c);
    void DeliverDeactivation(Component* c);

    // Components the FixedUpdate, Update or LateUpdate pass would visit now (enabled, active, started or not).
    size_t PhaseListSize(ComponentEvent phase) const;

private:
    // The enabled components of active objects whose type has one update phase, in the order they were
    // enabled. Leaving sets a hole (swept when no pass runs), so a pass may change the list it walks.
    struct PhaseList {
        std::vector<Component*> items;
        size_t holes = 0;
        int running = 0;
    };
    static constexpr int PHASES = 3;
    static int PhaseIndex(ComponentEvent e);
    void Register(Component* c);
    void Unregister(Component* c);
    void Sweep(int phase);
    template <class F> void RunPhase(int phase, F&& f);
    template <class F> void ForEachEnabled(F&& f);
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const;
    std::unique_ptr<GameObject> Release(GameObject* go);

    std::string _name;
    int _buildIndex;
    RoutineScheduler* _routines;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Ref<Component>> _startQueue;
    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;
    PhaseList _phaseLists[PHASES];
    // Reused by RunStarts, so a frame with nothing new to start allocates nothing.
    std::vector<Ref<Component>> _startBatch;
};

// Deferred destruction of an object or component wherever it lives.
void Destroy(GameObject* go);
void Destroy(Component* c);

} // namespace kw
