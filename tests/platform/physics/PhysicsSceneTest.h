#pragma once
// A fresh scene and physics world for each test, stepped frame by frame at the fixed step.
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

namespace kw::test {

class PhysicsSceneTest : public ::testing::Test {
  public:
    void SetUp() override {
        SceneManager::UnloadAll();
        PhysicsSystem::Instance().Reset();
        Time::Reset();
        loop.physicsStep = [](float dt) { PhysicsSystem::Instance().Step(dt); };
    }
    void TearDown() override {
        SceneManager::UnloadAll();
        PhysicsSystem::Instance().Reset();
    }
    Scene& S() { return *SceneManager::GetActiveScene(); }
    // Frames of exactly one fixed step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            loop.RunFrame(0.02f);
    }

    FrameLoop loop;
};

} // namespace kw::test
