#pragma once
// A parsed and checked template or scene document: an object tree with components and field values.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace kw {

class GameObject;
class Scene;
class Transform;

class TemplateDocument {
public:
    // Reads and checks a document; on failure returns null and sets error to "<file>: <place>: <what>".
    static std::shared_ptr<TemplateDocument> FromFile(const std::string& file, const std::string& resourcePath,
                                                      std::string& error);
    static std::shared_ptr<TemplateDocument> FromJson(nlohmann::json root, const std::string& file,
                                                      const std::string& resourcePath, std::string& error);

    // A scene document: {"name": ..., "objects": [object, ...]}. Its objects share one set of ids, so
    // the controller can refer to the HUD; each object is checked as a template's root is.
    static std::shared_ptr<TemplateDocument> SceneFromFile(const std::string& file, std::string& error);

    const nlohmann::json& Root() const { return _root; }
    bool IsScene() const { return _isScene; }
    const std::string& File() const { return _file; }
    const std::string& ResourcePath() const { return _resourcePath; }

    // Builds the tree under parent (or at the scene root); every Awake runs after all fields and
    // references are set. Returns null (and logs) only when a nested template is missing.
    GameObject* Instantiate(Scene& scene, Transform* parent = nullptr) const;
    // Builds every object of a scene document at the scene's root, in document order; path references
    // are looked up in the scene. Awake runs once all objects exist, object by object in that order.
    void InstantiateScene(Scene& scene) const;

private:
    nlohmann::json _root;
    std::string _file;
    std::string _resourcePath;
    bool _isScene = false;
};

} // namespace kw
