#pragma once
// A fresh scene and physics world for each test, stepped frame by frame at the fixed step.
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

namespace kw::test {

class PhysicsSceneTest : public ::testing::Test {
  public:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    Scene& S() { return *SceneManager::GetActiveScene(); }
    // Frames of exactly one fixed step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            loop.RunFrame(0.02f);
    }

    FrameLoop& loop = Engine::Get().Loop(); // physics steps itself in it
};

} // namespace kw::test
