#pragma once
// Loads documents by resource path ("Prefab/Stage/Stage_0" is assets/Resources/Prefab/Stage/Stage_0.json)
// and caches them; errors name the file and the place.
#include "platform/engine/TemplateDocument.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kw {

class GameObject;
class Transform;

class Resources {
public:
    static std::shared_ptr<const TemplateDocument> LoadTemplate(const std::string& resourcePath);
    // A plain JSON asset (settings and lists); nullopt and a logged error when missing or malformed.
    static std::optional<nlohmann::json> LoadJson(const std::string& resourcePath);
    static std::string FileFor(const std::string& resourcePath);
    static bool Exists(const std::string& resourcePath);

    // Instantiates a template into the active scene.
    static GameObject* Instantiate(const std::string& resourcePath, Transform* parent = nullptr);

    static const std::string& LastError();
    static void ClearCache();
};

// Turns nlohmann's byte offset into "line L, column C" of the text.
std::string DescribeJsonPosition(const std::string& text, size_t byteOffset);
// Reads and parses a JSON file; on failure sets error to "<file>: <place>: <what>" (what names the
// document, for a missing file) and returns false.
bool ReadJsonFile(const std::string& file, const std::string& what, nlohmann::json& out, std::string& error);

} // namespace kw
