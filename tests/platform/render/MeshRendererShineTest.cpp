// How shiny a mesh renderer's surface is: its own values from a document, or its mesh's when it has none.
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

class MeshRendererShine : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        RegisterRenderTypes();
    }
    void TearDown() override { Engine::Get().Reset(); }

    // The material of a one-renderer document, or nothing with error set.
    std::optional<Material> Load(const std::string& renderer, std::string& error) {
        auto doc = TemplateDocument::FromJson(
            nlohmann::json::parse(R"({"name": "Part", "components": [)" + renderer + "]}"), "Part.json",
            "Prefab/Part", error);
        if (!doc) return std::nullopt;
        GameObject* go = doc->Instantiate(*SceneManager::GetActiveScene());
        if (!go) return std::nullopt;
        return go->GetComponent<MeshRenderer>()->material();
    }
};

} // namespace

TEST_F(MeshRendererShine, DocumentsSetShineAndOldOnesGetTheMeshDefault) {
    struct Case {
        const char* renderer;
        float specular, glossiness;
    };
    const Case cases[] = {
        // Documents written before shine existed load unchanged, boards matt and pieces shiny.
        {R"({"type": "MeshRenderer", "mesh": "Box", "color": [0.8, 0.3, 0.3]})", 0.2f, 0.25f},
        {R"({"type": "MeshRenderer", "mesh": "Coin"})", 0.9f, 0.7f},
        {R"({"type": "MeshRenderer", "mesh": "Gem"})", 1.0f, 0.8f},
        {R"({"type": "MeshRenderer", "mesh": "Popcorn"})", 0.3f, 0.35f},
        // A pressed piece shines like the piece it was pressed from.
        {R"({"type": "MeshRenderer", "mesh": "Coin_Pressed"})", 0.9f, 0.7f},
        {R"({"type": "MeshRenderer", "mesh": "Popcorn_Pressed"})", 0.3f, 0.35f},
        {R"({"type": "MeshRenderer", "mesh": "Box", "color": [1, 1, 1, 0.2]})", 0.4f, 0.35f},
        // A value of its own wins, zero included; glossiness stops at a perfect mirror.
        {R"({"type": "MeshRenderer", "mesh": "Cylinder", "specular": 0.8, "glossiness": 0.6})", 0.8f, 0.6f},
        {R"({"type": "MeshRenderer", "mesh": "Coin", "specular": 0})", 0.0f, 0.7f},
        {R"({"type": "MeshRenderer", "glossiness": 3})", 0.2f, 1.0f},
    };
    for (const Case& c : cases) {
        std::string error;
        auto m = Load(c.renderer, error);
        ASSERT_TRUE(m) << c.renderer << ": " << error;
        EXPECT_FLOAT_EQ(m->specular, c.specular) << c.renderer;
        EXPECT_FLOAT_EQ(m->glossiness, c.glossiness) << c.renderer;
    }
}

TEST_F(MeshRendererShine, AShineThatIsNotANumberIsRefusedWithItsPlace) {
    std::string error;
    EXPECT_FALSE(Load(R"({"type": "MeshRenderer", "specular": "high"})", error));
    EXPECT_NE(error.find("Part.json"), std::string::npos) << error;
    EXPECT_NE(error.find("/components/0/specular"), std::string::npos) << error;
}
