/*
 * Turns JSON object trees into checked documents and builds game objects from them. On loading, a
 * Checker walks the tree and throws DocError at the first fault, which the loader turns into a
 * null result and a message. On building, a Builder creates the objects with Awake held, reads
 * their component fields, then runs the pending references once the tree stands, and only then is
 * Awake released. The Builder reads values without testing their types again, so it relies on the
 * Checker having passed the document.
 */
#include "platform/engine/TemplateDocument.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace kw {

namespace {

using json = nlohmann::json;

const std::set<std::string> NODE_KEYS = {"name", "tag",   "active",     "layer",    "id",      "position",
                                         "rotation", "scale", "components", "children", "template", "comment"};

struct DocError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Walks one document and gathers its ids and its references by id. The two are compared by the
// loader after the walk, because a reference may name an object that comes later in the document.
struct Checker {
    std::string file;
    std::set<std::string> ids;
    std::vector<std::pair<std::string, std::string>> refs; // (place, id)
    // Not owned: resource paths of the templates being checked at this moment, used to catch
    // templates that include themselves.
    std::set<std::string>* templateStack;

    [[noreturn]] void Fail(const std::string& place, const std::string& what) {
        throw DocError(file + ": " + (place.empty() ? "/" : place) + ": " + what);
    }

    // A missing key passes, as the Builder then leaves the transform's value alone. A present one
    // must hold exactly three numbers, because the Builder reads elements 0 to 2 without a test.
    void Vec3(const json& n, const char* key, const std::string& place) {
        if (!n.contains(key)) return;
        const json& v = n[key];
        bool ok = v.is_array() && v.size() == 3;
        if (ok)
            for (auto& e : v) ok = ok && e.is_number();
        if (!ok) Fail(place + "/" + key, std::string("expected [x, y, z], got ") + JsonExcerpt(v));
    }

    void Node(const json& n, const std::string& place) {
        if (!n.is_object()) Fail(place, "an object node must be a JSON object, got " + JsonExcerpt(n));
        for (auto& [k, v] : n.items())
            if (!NODE_KEYS.count(k)) Fail(place, "unknown key \"" + k + "\" (an object has name, tag, active, layer, id, position, rotation, scale, components, children, template)");
        if (n.contains("name") && !n["name"].is_string()) Fail(place + "/name", "expected a string");
        if (n.contains("tag") && !n["tag"].is_string()) Fail(place + "/tag", "expected a string");
        if (n.contains("active") && !n["active"].is_boolean()) Fail(place + "/active", "expected true or false");
        if (n.contains("layer") && !n["layer"].is_number_integer()) Fail(place + "/layer", "expected a whole number");
        if (n.contains("id")) {
            if (!n["id"].is_string()) Fail(place + "/id", "expected a string");
            // The insert both records the id and tells, through second, whether it was new.
            if (!ids.insert(n["id"].get<std::string>()).second)
                Fail(place + "/id", "the id \"" + n["id"].get<std::string>() + "\" is used twice");
        }
        Vec3(n, "position", place);
        Vec3(n, "rotation", place);
        Vec3(n, "scale", place);
        if (n.contains("template")) {
            if (!n["template"].is_string()) Fail(place + "/template", "expected a resource path");
            std::string t = n["template"].get<std::string>();
            // Tested before loading, since a load may check that template in turn: if A includes B
            // and B includes A, A is still on the stack when B is checked, and the circle ends
            // here.
            if (templateStack->count(t)) Fail(place + "/template", "template \"" + t + "\" includes itself");
            // Loading during the check makes a missing or faulty nested template fail the outer
            // document now instead of at build time.
            if (!Resources::LoadTemplate(t)) Fail(place + "/template", "cannot load template \"" + t + "\": " + Resources::LastError());
        }
        if (n.contains("components")) {
            const json& cs = n["components"];
            if (!cs.is_array()) Fail(place + "/components", "expected a list of components");
            for (size_t i = 0; i < cs.size(); ++i) Component(cs[i], place + "/components/" + std::to_string(i));
        }
        if (n.contains("children")) {
            const json& ch = n["children"];
            if (!ch.is_array()) Fail(place + "/children", "expected a list of objects");
            // The place grows with the depth: the third child of the root's first child is
            // "/children/0/children/2".
            for (size_t i = 0; i < ch.size(); ++i) Node(ch[i], place + "/children/" + std::to_string(i));
        }
    }

    void Component(const json& c, const std::string& place) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            Fail(place, "a component needs \"type\" naming a component type");
        std::string type = c["type"].get<std::string>();
        const ComponentTypeInfo* info = ComponentRegistry::Find(type);
        if (!info) Fail(place + "/type", "unknown component type \"" + type + "\"");
        // Scratch instance that lets each field's reader try its value, destroyed on return. A
        // type without create gets no value check, but its field names and ids are still checked.
        // The kw:: is needed because this method's name hides the class here.
        std::unique_ptr<kw::Component> scratch = info->create ? info->create() : nullptr;
        // Never resolved: whatever the readers leave pending in it is dropped with it.
        ReferenceResolver r;
        for (auto& [k, v] : c.items()) {
            if (k == "type" || k == "comment") continue;
            const FieldInfo* f = info->FindField(k);
            if (!f) Fail(place, type + " has no field \"" + k + "\"");
            // Only references by id are gathered, singly or from a list; those by path are not
            // checked at load.
            if (v.is_object() && v.contains("ref") && v["ref"].is_string())
                refs.push_back({place + "/" + k, v["ref"].get<std::string>()});
            if (v.is_array())
                for (size_t i = 0; i < v.size(); ++i)
                    if (v[i].is_object() && v[i].contains("ref") && v[i]["ref"].is_string())
                        refs.push_back({place + "/" + k + "/" + std::to_string(i), v[i]["ref"].get<std::string>()});
            if (!scratch) continue;
            try {
                f->read(*scratch, v, r); // value shapes only; references are checked below
            } catch (const FieldError& e) {
                Fail(place + "/" + k, e.what());
            }
        }
    }
};

const std::set<std::string> SCENE_KEYS = {"name", "objects", "comment"};
// Far more than any layout needs; a document with more is damaged, not designed.
constexpr size_t MAX_SCENE_OBJECTS = 10000;

// Builds one document and keeps what its references are looked up in: the ids, the root and the
// scene's top objects. The resolver's find captures this, so a Builder must stay at its address;
// nested ones are held by pointer so that a growing vector does not move them.
struct Builder {
    Builder(Scene& s, const TemplateDocument& d) : scene(s), doc(d) {
        // Gives null when nothing matches. In a template a path starts below the root, so
        // "Body/Arm" names a child Body of the root, and "" or "." the root itself. In a scene the
        // first part names one of the top objects.
        resolver.find = [this](const json& j) -> GameObject* {
            if (j.contains("ref")) {
                auto it = ids.find(j["ref"].get<std::string>());
                return it == ids.end() ? nullptr : it->second;
            }
            std::string path = j["path"].get<std::string>();
            if (doc.IsScene()) return FindInScene(path);
            if (path.empty() || path == ".") return root;
            Transform* t = root->transform()->Find(path);
            return t ? t->gameObject() : nullptr;
        };
    }
    Scene& scene;
    const TemplateDocument& doc;
    std::map<std::string, GameObject*> ids;
    GameObject* root = nullptr;
    // A scene document's objects, in order: its paths start at one of them, inactive ones included.
    std::vector<GameObject*> sceneRoots;
    ReferenceResolver resolver;

    // For "HUD/Score" the head is "HUD" and the rest "Score"; without a slash the head is the
    // whole path. If several top objects share the name, the next one is tried when the rest is
    // not found under the first.
    GameObject* FindInScene(const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (GameObject* go : sceneRoots) {
            if (go->Name() != head) continue;
            if (slash == std::string::npos) return go;
            if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }
    // A nested template resolves its references against its own tree.
    std::vector<std::unique_ptr<Builder>> nested;

    GameObject* Build(const json& n, Transform* parent, const std::string& place);
    // Must run after the whole tree is built, so that a reference can reach an object created
    // after its owner. A failed one is logged and the others still run.
    void Resolve() {
        for (auto& fn : resolver.pending) {
            try {
                fn();
            } catch (const FieldError& e) {
                Log::Error("Template", e.what());
            }
        }
        for (auto& b : nested) b->Resolve();
    }
};

// Builds a node, then its components, then its children, depth first. Null means that the node's
// template could not be loaded; for a child, the caller goes on with the next one.
GameObject* Builder::Build(const json& n, Transform* parent, const std::string& place) {
    GameObject* go = nullptr;
    if (n.contains("template")) {
        auto nested = Resources::LoadTemplate(n["template"].get<std::string>());
        if (!nested) return nullptr;
        // Each instance gets a Builder with its own id map, so the same template can be used twice
        // in one document without its ids clashing.
        auto inner = std::make_unique<Builder>(scene, *nested);
        go = inner->Build(nested->Root(), parent, "");
        if (!go) return nullptr;
        this->nested.push_back(std::move(inner));
    } else {
        go = scene.CreateGameObject(n.value("name", std::string("GameObject")));
        // Held before any component is added, so that Awake waits for the fields and references.
        scene.HoldAwake(go);
        // False keeps the local pose, as the document's values are relative to the parent. With
        // true, a node without a position under a parent at (5, 0, 0) would get the local position
        // (-5, 0, 0).
        if (parent) go->transform()->SetParent(parent, false);
    }
    // Set before the children are built, so the outermost object stays the root.
    if (!root) root = go;
    // The node's own keys go on top of a nested template: a name or position given here replaces
    // the template's, one left out keeps it, and components and children are added to those it
    // has.
    if (n.contains("name")) go->SetName(n["name"].get<std::string>());
    if (n.contains("tag")) go->SetTag(n["tag"].get<std::string>());
    if (n.contains("layer")) go->layer = n["layer"].get<int>();
    // On a node with a template, the id stands for the root of that instance.
    if (n.contains("id")) ids[n["id"].get<std::string>()] = go;
    auto v3 = [&](const char* k) {
        const json& a = n[k];
        return Vector3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    };
    if (n.contains("position")) go->transform()->SetLocalPosition(v3("position"));
    if (n.contains("rotation")) go->transform()->SetLocalEulerAngles(v3("rotation"));
    if (n.contains("scale")) go->transform()->SetLocalScale(v3("scale"));
    if (n.contains("active")) go->SetActive(n["active"].get<bool>());
    if (n.contains("components")) {
        const json& cs = n["components"];
        for (size_t i = 0; i < cs.size(); ++i) {
            const json& c = cs[i];
            std::string cplace = place + "/components/" + std::to_string(i);
            const ComponentTypeInfo* info = ComponentRegistry::Find(c["type"].get<std::string>());
            // The Checker lets a type without create pass, so it is met here, logged and skipped
            // while the rest of the object is built.
            if (!info || !info->create) {
                Log::Error("Template", doc.File() + ": " + cplace + ": cannot create \"" + c["type"].get<std::string>() + "\"");
                continue;
            }
            Component* comp = go->AddComponent(info->create());
            for (auto& [k, v] : c.items()) {
                if (k == "type" || k == "comment") continue;
                resolver.where = doc.File() + ": " + cplace + "/" + k;
                try {
                    // FindField is not tested for null because the Checker has refused unknown
                    // fields. A reading error costs only this field.
                    info->FindField(k)->read(*comp, v, resolver);
                } catch (const FieldError& e) {
                    Log::Error("Template", resolver.where + ": " + e.what());
                }
            }
        }
    }
    if (n.contains("children")) {
        const json& ch = n["children"];
        for (size_t i = 0; i < ch.size(); ++i) Build(ch[i], go->transform(), place + "/children/" + std::to_string(i));
    }
    return go;
}

} // namespace

std::shared_ptr<TemplateDocument> TemplateDocument::FromFile(const std::string& file, const std::string& resourcePath,
                                                             std::string& error) {
    json root;
    if (!ReadJsonFile(file, "template \"" + resourcePath + "\"", root, error)) return nullptr;
    return FromJson(std::move(root), file, resourcePath, error);
}

std::shared_ptr<TemplateDocument> TemplateDocument::SceneFromFile(const std::string& file, std::string& error) {
    json root;
    if (!ReadJsonFile(file, "scene document", root, error)) return nullptr;
    std::set<std::string> stack;
    // One Checker serves all objects, so a reference may cross from one to another. The stack
    // stays empty because a scene has no resource path that a template could name; circles among
    // templates are caught by the stack in FromJson.
    Checker check{file, {}, {}, &stack};
    try {
        if (!root.is_object()) check.Fail("", "a scene document must be a JSON object with \"objects\"");
        for (auto& [k, v] : root.items())
            if (!SCENE_KEYS.count(k)) check.Fail("", "unknown key \"" + k + "\" (a scene has name, objects)");
        if (root.contains("name") && !root["name"].is_string()) check.Fail("/name", "expected a string");
        if (!root.contains("objects") || !root["objects"].is_array())
            check.Fail("/objects", "expected a list of objects");
        const json& objects = root["objects"];
        // Counts the top entries only, not their children; exactly 10000 still pass.
        if (objects.size() > MAX_SCENE_OBJECTS)
            check.Fail("/objects", "more than " + std::to_string(MAX_SCENE_OBJECTS) + " objects");
        for (size_t i = 0; i < objects.size(); ++i) check.Node(objects[i], "/objects/" + std::to_string(i));
        for (auto& [place, id] : check.refs)
            if (!check.ids.count(id)) check.Fail(place, "no object with id \"" + id + "\" in this document");
    } catch (const DocError& e) {
        error = e.what();
        return nullptr;
    }
    auto doc = std::make_shared<TemplateDocument>();
    doc->_root = std::move(root);
    doc->_file = file;
    doc->_isScene = true;
    return doc;
}

std::shared_ptr<TemplateDocument> TemplateDocument::FromJson(json root, const std::string& file,
                                                             const std::string& resourcePath, std::string& error) {
    // Static, so that a nested load on this thread sees the paths of the outer ones; per thread,
    // so that two threads loading the same template do not take each other for a circle.
    static thread_local std::set<std::string> stack;
    stack.insert(resourcePath);
    Checker check{file, {}, {}, &stack};
    try {
        check.Node(root, "");
        // The ids are those of this document's own nodes, so a reference to an id inside a nested
        // template fails here.
        for (auto& [place, id] : check.refs)
            if (!check.ids.count(id)) check.Fail(place, "no object with id \"" + id + "\" in this document");
    } catch (const DocError& e) {
        // Taken off on failure as on success, or the next load that includes this path would be
        // refused as a circle.
        stack.erase(resourcePath);
        error = e.what();
        return nullptr;
    }
    stack.erase(resourcePath);
    auto doc = std::make_shared<TemplateDocument>();
    doc->_root = std::move(root);
    doc->_file = file;
    doc->_resourcePath = resourcePath;
    return doc;
}

GameObject* TemplateDocument::Instantiate(Scene& scene, Transform* parent) const {
    Builder b(scene, *this);
    GameObject* root = b.Build(_root, parent, "");
    if (!root) return nullptr;
    b.Resolve();
    scene.ReleaseAwake(root);
    return root;
}

void TemplateDocument::InstantiateScene(Scene& scene) const {
    if (!_isScene) {
        Log::Error("Template", _file + ": not a scene document");
        return;
    }
    Builder b(scene, *this);
    const json& objects = _root["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        if (GameObject* go = b.Build(objects[i], nullptr, "/objects/" + std::to_string(i))) b.sceneRoots.push_back(go);
    // Needs sceneRoots to be filled, as paths are searched there; an object whose template failed
    // to load is not among them.
    b.Resolve();
    for (GameObject* go : b.sceneRoots) scene.ReleaseAwake(go);
}

} // namespace kw
