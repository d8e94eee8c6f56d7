#pragma once
// A scene with one overlay canvas on a 540 x 960 screen and a headless renderer, for the UI tests.
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

namespace kw {

class UITest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        Canvas::SetScreenSize(540, 960); // half the 1080 x 1920 reference: a canvas unit is half a point
        UISystem::Instance().SetRenderer(&renderer);
        canvasGo = scene().CreateGameObject("Canvas");
        canvasGo->AddComponent<RectTransform>();
        canvas = canvasGo->AddComponent<Canvas>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    Scene& scene() { return *SceneManager::GetActiveScene(); }
    // An element under parent with anchors, pivot, offset and size in canvas units.
    GameObject* Element(const char* name, GameObject* parent, Vector2 aMin, Vector2 aMax, Vector2 pos,
                        Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
        GameObject* go = scene().CreateGameObject(name, parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        rt->pivot = pivot;
        return go;
    }
    void Press(int id, Vector2 p, PointerEventType type) {
        PointerEvent e{type, id, p};
        UISystem::Instance().ProcessPointers(std::span<const PointerEvent>(&e, 1));
    }
    NullRenderer renderer;
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace kw
