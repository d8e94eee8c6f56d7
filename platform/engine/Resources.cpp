#include "platform/engine/Resources.h"

#include "platform/engine/Application.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kw {

namespace {
std::map<std::string, std::shared_ptr<const TemplateDocument>>& Cache() {
    static std::map<std::string, std::shared_ptr<const TemplateDocument>> c;
    return c;
}
std::string g_lastError;

void Fail(const std::string& msg) {
    g_lastError = msg;
    Log::Error("Resources", msg);
}

bool SafeResourcePath(const std::string& p) {
    // Resource paths are names inside the asset folder, never a way out of it.
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    for (auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}
} // namespace

std::string DescribeJsonPosition(const std::string& text, size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::string Resources::FileFor(const std::string& resourcePath) {
    return (std::filesystem::path(Application::assetsPath()) / "Resources" / (resourcePath + ".json")).string();
}

bool Resources::Exists(const std::string& resourcePath) {
    return SafeResourcePath(resourcePath) && std::filesystem::exists(FileFor(resourcePath));
}

std::shared_ptr<const TemplateDocument> Resources::LoadTemplate(const std::string& resourcePath) {
    if (auto it = Cache().find(resourcePath); it != Cache().end()) return it->second;
    if (!SafeResourcePath(resourcePath)) {
        Fail("\"" + resourcePath + "\" is not a resource path");
        return nullptr;
    }
    std::string error;
    auto doc = TemplateDocument::FromFile(FileFor(resourcePath), resourcePath, error);
    if (!doc) {
        Fail(error);
        return nullptr;
    }
    Cache()[resourcePath] = doc;
    return doc;
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& resourcePath) {
    if (!SafeResourcePath(resourcePath)) {
        Fail("\"" + resourcePath + "\" is not a resource path");
        return std::nullopt;
    }
    nlohmann::json root;
    std::string error;
    if (!ReadJsonFile(FileFor(resourcePath), "resource \"" + resourcePath + "\"", root, error)) {
        Fail(error);
        return std::nullopt;
    }
    return root;
}

// Reads a JSON file; on failure sets error to "<file>: <place>: <what>".
bool ReadJsonFile(const std::string& file, const std::string& what, nlohmann::json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": missing (" + what + ")";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Every error of the JSON library (a number too large for a double is one) is named with its place.
    if (auto fault = ParseJsonText(text, out)) {
        error = file + ": " + DescribeJsonPosition(text, fault->offset) + ": malformed JSON (" + fault->reason + ")";
        return false;
    }
    return true;
}

GameObject* Resources::Instantiate(const std::string& resourcePath, Transform* parent) {
    auto doc = LoadTemplate(resourcePath);
    if (!doc) return nullptr;
    return doc->Instantiate(*SceneManager::GetActiveScene(), parent);
}

const std::string& Resources::LastError() { return g_lastError; }
void Resources::ClearCache() { Cache().clear(); }

} // namespace kw
