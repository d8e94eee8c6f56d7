#pragma once
// A world for machine-part tests: real physics and tweens stepped by the frame loop, a scripted pointer and
// keyboard, an inactive controller whose public fields are the contract with the parts, and helpers that
// make pieces and trigger volumes.
#include "game/core/GameManager.h"
#include "game/machine/Popcorn.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "tests/game/GameWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace game_test {

class MachinePartsTest : public ::testing::Test {
  protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override {
        FreshGameWorld(7);
        kw::Physics::SetGravity({0, -9.81f, 0});
        kw::Input::SetCurrent(&input);
        loop.Add(kw::FramePhase::Input, [this](float) {
            input.BeginFrame(kw::Time::realtimeSinceStartup);
            input.EndFrame();
        });
        scene = kw::SceneManager::GetActiveScene();
        kw::GameObject* controller = Object("GameManager", false);
        gm = controller->AddComponent<game::GameManager>();
        game::GameManager::instance = gm;
        gm->temp_money = 10;
    }
    void TearDown() override {
        ClearGameWorld();
        game::GameManager::instance = nullptr;
    }

    kw::GameObject* Object(const std::string& name, bool active = true, kw::GameObject* parent = nullptr) {
        kw::GameObject* go = scene->CreateGameObject(name, parent ? parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }
    // A piece as the templates make it: tag, body, sphere, look and state.
    game::Popcorn* Piece(kw::Vector3 at, bool gravity = false) {
        kw::GameObject* go = Object("Piece", false);
        go->SetTag("Popcorn");
        go->transform()->SetPosition(at);
        auto* body = go->AddComponent<kw::Rigidbody>();
        body->SetUseGravity(gravity);
        go->AddComponent<kw::SphereCollider>()->SetRadius(0.25f);
        go->AddComponent<kw::MeshRenderer>()->mesh = "Popcorn";
        auto* piece = go->AddComponent<game::Popcorn>();
        go->SetActive(true);
        return piece;
    }
    // An object with a trigger box of the given size and the part T, created inactive so the test can set
    // fields before the part wakes.
    template <class T>
    T* Part(const std::string& name, kw::Vector3 at, kw::Vector3 size, kw::GameObject** out = nullptr) {
        kw::GameObject* go = Object(name, false);
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<kw::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(size);
        T* part = go->AddComponent<T>();
        if (out) *out = go;
        return part;
    }
    static kw::Collider* ColliderOf(kw::Component* c) {
        return c->gameObject()->GetComponent<kw::Collider>();
    }
    static kw::Rigidbody* BodyOf(kw::Component* c) { return c->gameObject()->GetComponent<kw::Rigidbody>(); }

    void Frame() { loop.RunFrame(FRAME); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    void Run(float seconds) {
        const double until = kw::Time::time + seconds - 1e-4;
        while (kw::Time::time < until)
            Frame();
    }

    kw::InputState input;
    kw::FrameLoop& loop = kw::Engine::Get().Loop();
    kw::Scene* scene = nullptr;
    game::GameManager* gm = nullptr;
};

} // namespace game_test
