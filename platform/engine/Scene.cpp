/*
 * Keeps a scene's game objects in one flat list and turns changes in their state into event calls
 * on their components. DeliverActivation and DeliverDeactivation send Awake, OnEnable and
 * OnDisable, and maintain the per-phase lists that RunPhase walks for FixedUpdate, Update and
 * LateUpdate. A newly enabled component waits in _startQueue until RunStarts gives it Start, and
 * the phase passes skip it until then. Destroy marks and queues; FlushDestroyed later sends the
 * closing events and frees the memory. Adopt moves a tree between scenes, so both delivery methods
 * first forward to the scene that owns the object now.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

#include <algorithm>

namespace kw {

Scene::Scene(std::string name, int buildIndex, RoutineScheduler* routines)
    : _name(std::move(name)), _buildIndex(buildIndex), _routines(routines) {}

// Does not call Unload; SceneManager does so before it drops a scene, so that OnDisable and
// OnDestroy run while the objects still exist.
Scene::~Scene() = default;

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name), this);
    GameObject* raw = go.get();
    _objects.push_back(std::move(go));
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

void Scene::DeliverActivation(Component* c) {
    // An object adopted by another scene during this scene's build (kept across loads from an Awake) is
    // registered with the scene that now owns it, so that scene's passes and unload find it.
    if (Scene* owner = c->_gameObject->_scene; owner && owner != this) return owner->DeliverActivation(c);
    if (c->IsDestroying()) return;
    if (!c->_awoken) {
        // Set before the call, so an activation that Awake itself triggers does not run Awake
        // again.
        c->_awoken = true;
        c->Awake();
        // Awake itself may have handed the object to another scene.
        if (Scene* owner = c->_gameObject->_scene; owner && owner != this) return owner->DeliverActivation(c);
    }
    // Tested after Awake, which may have disabled the component or deactivated its object.
    if (c->_enabled && !c->_enableDelivered && c->_gameObject->activeInHierarchy()) {
        c->_enableDelivered = true;
        Register(c);
        c->OnEnable();
        // OnEnable may have disabled the component again, which clears _enableDelivered. One
        // enabled twice before its Start is queued twice, and RunStarts drops the second entry by
        // its _started flag.
        if (!c->_started && c->_enableDelivered) _startQueue.emplace_back(c);
    }
}

void Scene::DeliverDeactivation(Component* c) {
    if (Scene* owner = c->_gameObject->_scene; owner && owner != this) return owner->DeliverDeactivation(c);
    // Pairs OnDisable with an earlier OnEnable: without one there is nothing to undo, and a
    // repeated call does nothing.
    if (!c->_enableDelivered) return;
    c->_enableDelivered = false;
    Unregister(c);
    c->OnDisable();
}

// The index picks both the scene's list and the component's _phaseSlot entry, so it must agree
// with EVENTS in Register and with the numbers passed to RunPhase. Other events have no list and
// give -1.
int Scene::PhaseIndex(ComponentEvent e) {
    switch (e) {
    case ComponentEvent::FixedUpdate: return 0;
    case ComponentEvent::Update: return 1;
    case ComponentEvent::LateUpdate: return 2;
    default: return -1;
    }
}

void Scene::Register(Component* c) {
    static constexpr ComponentEvent EVENTS[PHASES] = {ComponentEvent::FixedUpdate, ComponentEvent::Update,
                                                       ComponentEvent::LateUpdate};
    for (int p = 0; p < PHASES; ++p) {
        if (!c->Handles(EVENTS[p]) || c->_phaseSlot[p] >= 0) continue;
        // The slot is the component's position in the list, which lets Unregister find it without
        // a search; a negative slot means not listed.
        c->_phaseSlot[p] = int(_phaseLists[p].items.size());
        _phaseLists[p].items.push_back(c);
    }
}

void Scene::Unregister(Component* c) {
    for (int p = 0; p < PHASES; ++p) {
        const int slot = c->_phaseSlot[p];
        if (slot < 0) continue;
        // A null instead of an erase keeps the slots of later components right and does not shift
        // the items under a running pass.
        _phaseLists[p].items[size_t(slot)] = nullptr;
        c->_phaseSlot[p] = -1;
        ++_phaseLists[p].holes;
        Sweep(p);
    }
}

void Scene::Sweep(int p) {
    PhaseList& list = _phaseLists[p];
    // Sweeping costs a walk of the list, so it waits for a quarter of holes; never during a pass.
    if (list.running || list.holes == 0 || list.holes * 4 < list.items.size()) return;
    // Compacts in place, keeping the order and renumbering the slots. With 8 items, one hole is
    // left alone (1 * 4 < 8), while a second starts the sweep and leaves 6 items.
    size_t out = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        c->_phaseSlot[p] = int(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = 0;
}

size_t Scene::PhaseListSize(ComponentEvent e) const {
    const int p = PhaseIndex(e);
    return p < 0 ? 0 : _phaseLists[p].items.size() - _phaseLists[p].holes;
}

void Scene::HoldAwake(GameObject* root) {
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    for (GameObject* g : all) g->_pendingAwake = true;
}

void Scene::ReleaseAwake(GameObject* root) {
    std::vector<GameObject*> all;
    CollectSubtree(root, all);
    // The flags are cleared on the whole tree before the first Awake, since an Awake may reach
    // objects further down.
    for (GameObject* g : all) g->_pendingAwake = false;
    // Parents first, each object's components in order, as the tree was written.
    for (GameObject* g : all) {
        if (g->IsDestroying() || !g->activeInHierarchy()) continue;
        // The size is read again each turn because Awake may add components. One that was already
        // delivered by then gets nothing twice, as DeliverActivation checks its flags.
        for (size_t i = 0; i < g->_components.size(); ++i) {
            if (!g->activeInHierarchy()) break;
            DeliverActivation(g->_components[i].get());
        }
    }
}

// Depth first, parent before children: A with children B and D, where B holds C, gives A, B, C, D.
// ReleaseAwake relies on this order.
void Scene::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const {
    out.push_back(go);
    for (Transform* c : go->transform()->Children()) CollectSubtree(c->gameObject(), out);
}

void Scene::RunStarts() {
    // A Start may enable further components; they land in _startQueue, not in the batch being
    // walked, and this loop starts them within the same call.
    while (!_startQueue.empty()) {
        // Swapped with the kept batch, so both keep their storage from frame to frame.
        _startBatch.swap(_startQueue);
        for (auto& r : _startBatch) {
            Component* c = r.Get();
            // An entry may be stale: the component is gone, was started through an earlier entry,
            // is marked for destruction or has been disabled since. A disabled one is queued again
            // when OnEnable is next delivered.
            if (!c || c->_started || c->IsDestroying() || !c->_enableDelivered) continue;
            c->_started = true;
            c->Start();
        }
        _startBatch.clear();
    }
}

template <class F> void Scene::RunPhase(int p, F&& f) {
    PhaseList& list = _phaseLists[p];
    // While this count is above zero Sweep leaves the list alone, so the list can grow but not
    // shrink, and the size read below stays within it.
    ++list.running;
    // Components enabled during the pass join from the next one; those that leave are holes at once.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        // Fetched by index each time, as a component registered during the pass may make the
        // vector reallocate.
        Component* c = list.items[i];
        if (c && c->_started && !c->IsDestroying()) f(c);
    }
    --list.running;
    Sweep(p);
}

void Scene::FixedUpdate() {
    RunPhase(0, [](Component* c) { c->FixedUpdate(); });
}
void Scene::Update() {
    RunPhase(1, [](Component* c) { c->Update(); });
}
void Scene::LateUpdate() {
    RunPhase(2, [](Component* c) { c->LateUpdate(); });
}

// Walks the objects and not the phase lists, because a component that handles no update phase is
// in none of those.
template <class F> void Scene::ForEachEnabled(F&& f) {
    // Application events reach every enabled component of an active object, started or not.
    for (size_t i = 0; i < _objects.size(); ++i) {
        GameObject* g = _objects[i].get();
        if (g->IsDestroying() || !g->activeInHierarchy()) continue;
        for (size_t k = 0; k < g->_components.size(); ++k)
            if (g->_components[k]->_enableDelivered && !g->_components[k]->IsDestroying()) f(g->_components[k].get());
    }
}

void Scene::BroadcastPause(bool paused) {
    ForEachEnabled([&](Component* c) { c->OnApplicationPause(paused); });
}
void Scene::BroadcastFocus(bool focused) {
    ForEachEnabled([&](Component* c) { c->OnApplicationFocus(focused); });
}
void Scene::BroadcastQuit() {
    ForEachEnabled([](Component* c) { c->OnApplicationQuit(); });
}

void Scene::Destroy(GameObject* go) {
    if (!go || go->IsDestroying()) return;
    std::vector<GameObject*> all;
    CollectSubtree(go, all);
    // The marks go on the whole subtree at once, so the phase passes skip it from now on, though
    // its memory stays until FlushDestroyed. A later Destroy of a marked child returns at the top.
    for (GameObject* g : all) {
        g->_destroying = true;
        for (auto& c : g->_components) c->_destroying = true;
        g->ForgetLookups();
    }
    // The root stands for its subtree, which FlushDestroyed collects again.
    _destroyObjects.emplace_back(go);
}

void Scene::Destroy(Component* c) {
    if (!c || c->IsDestroying()) return;
    if (c == c->gameObject()->transform()) {
        Log::Error("Scene", "a Transform cannot be destroyed; destroy its game object instead", c->Path());
        return;
    }
    c->_destroying = true;
    c->gameObject()->ForgetLookups();
    _destroyComponents.emplace_back(c);
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; loop until nothing is left.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        std::vector<Ref<GameObject>> objs;
        // Taken out before any event runs, so a Destroy called from OnDisable or OnDestroy appends
        // to the member queue and not to the vector being walked.
        objs.swap(_destroyObjects);
        std::vector<GameObject*> doomed;
        for (auto& r : objs)
            if (GameObject* g = r.Get()) CollectSubtree(g, doomed);
        // A separate pass, so the doomed components get OnDisable before the first OnDestroy of
        // the batch.
        for (GameObject* g : doomed)
            for (auto& c : g->_components) DeliverDeactivation(c.get());
        for (GameObject* g : doomed) {
            for (auto& c : g->_components) {
                // A component that never had Awake, such as one on an object that was never
                // active, gets no OnDestroy either. Its routines are stopped in both cases.
                if (c->_awoken) c->OnDestroy();
                _routines->StopAll(c.get());
            }
            _routines->StopAllOfObject(g);
        }
        for (auto& r : objs) {
            GameObject* g = r.Get();
            if (!g) continue;
            // Takes the subtree's root out of its parent's child list before the object is freed
            // below; otherwise a surviving parent would keep a dangling pointer.
            if (Transform* p = g->transform()->parent()) {
                auto& sib = p->_children;
                sib.erase(std::remove(sib.begin(), sib.end(), g->transform()), sib.end());
                g->transform()->_parent = nullptr;
                Transform::HierarchyChanged();
            }
        }
        if (!doomed.empty())
            std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->IsDestroying(); });

        // Components whose object went above have expired handles and are skipped here.
        std::vector<Ref<Component>> comps;
        comps.swap(_destroyComponents);
        for (auto& r : comps) {
            Component* c = r.Get();
            // A component whose object has been marked meanwhile is left to the object half of the
            // next turn; handling it here too would send OnDestroy twice.
            if (!c || c->gameObject()->IsDestroying()) continue;
            DeliverDeactivation(c);
            if (c->_awoken) c->OnDestroy();
            _routines->StopAll(c);
            c->gameObject()->RemoveDestroyedComponents();
        }
    }
}

// Hands over ownership without sending any event; the caller must keep the result or the object
// dies. Null means this scene does not own it.
std::unique_ptr<GameObject> Scene::Release(GameObject* go) {
    for (auto it = _objects.begin(); it != _objects.end(); ++it)
        if (it->get() == go) {
            auto p = std::move(*it);
            _objects.erase(it);
            return p;
        }
    return nullptr;
}

void Scene::Adopt(GameObject* go) {
    if (!go || go->_scene == this) return;
    Scene* from = go->_scene;
    // Detached first, because the parent stays behind in the old scene.
    go->transform()->SetParent(nullptr, true);
    std::vector<GameObject*> all;
    from->CollectSubtree(go, all);
    for (GameObject* g : all) {
        auto owned = from->Release(g);
        if (!owned) continue;
        g->_scene = this;
        // Components already listed change lists without OnDisable or OnEnable, and join at the
        // end of the new scene's lists.
        for (auto& c : g->_components)
            if (c->_enableDelivered) {
                from->Unregister(c.get());
                Register(c.get());
            }
        _objects.push_back(std::move(owned));
    }
}

GameObject* Scene::Find(std::string_view path) const {
    // For "UI/Panel/Ok", head is "UI" and must name a root; "Panel/Ok" is then looked up below it,
    // and if that fails the next root of the same name is tried. Without a slash, head is the
    // whole path.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& o : _objects) {
        if (o->transform()->parent() || o->Name() != head || !o->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Transform* t = o->transform()->Find(path.substr(slash + 1)); t && t->gameObject()->activeInHierarchy())
            return t->gameObject();
    }
    if (slash != std::string_view::npos) return nullptr;
    // A plain name matches any active object, like the classic lookup by name.
    for (auto& o : _objects)
        if (o->Name() == path && o->activeInHierarchy() && !o->IsDestroying()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : _objects)
        if (!o->transform()->parent()) out.push_back(o.get());
    return out;
}

void Scene::Unload() {
    // Destroy marks and queues without changing _objects, so the loop can walk it directly. Roots
    // suffice, as Destroy marks their subtrees.
    for (auto& o : _objects)
        if (!o->transform()->parent()) Destroy(o.get());
    FlushDestroyed();
}

void Destroy(GameObject* go) {
    if (go && go->scene()) go->scene()->Destroy(go);
}
void Destroy(Component* c) {
    if (c && c->gameObject() && c->gameObject()->scene()) c->gameObject()->scene()->Destroy(c);
}

} // namespace kw
