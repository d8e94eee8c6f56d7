#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kw;

namespace {

// The world rotation worked out afresh from the local ones, the way a transform composes them.
Quaternion Composed(const Transform* t) {
    return t->parent() ? (Composed(t->parent()) * t->localRotation()).Normalized() : t->localRotation();
}

// A transform keeps its world rotation between reads; every change along its chain of parents (a turn of
// any of them, a new parent anywhere up the chain) must give the rotation composed afresh, bit for bit.
TEST(TransformRotation, AKeptWorldRotationFollowsEveryChangeAlongTheChain) {
    Engine::Get().Reset();
    Scene& scene = *SceneManager::GetActiveScene();
    Transform* a = scene.CreateGameObject("a")->transform();
    Transform* b = scene.CreateGameObject("b", a)->transform();
    Transform* c = scene.CreateGameObject("c", b)->transform();
    Transform* d = scene.CreateGameObject("d")->transform();
    a->SetLocalRotation(Quaternion::Euler(10, 20, 30));
    b->SetLocalRotation(Quaternion::Euler(0, 45, 0));
    c->SetLocalRotation(Quaternion::Euler(5, 0, 80));
    d->SetLocalRotation(Quaternion::Euler(90, 0, 0));
    const struct {
        const char* change;
        std::function<void()> apply;
    } rows[] = {
        {"nothing", [] {}},
        {"the root turns", [&] { a->SetLocalRotation(Quaternion::Euler(0, 0, 60)); }},
        {"the middle turns", [&] { b->Rotate({15, 0, 0}, false); }},
        {"it turns in world space", [&] { c->SetRotation(Quaternion::Euler(0, 30, 0)); }},
        {"it moves under another parent", [&] { c->SetParent(d, false); }},
        {"its new parent turns", [&] { d->SetLocalRotation(Quaternion::Euler(0, 10, 0)); }},
        {"its parent moves under the old chain", [&] { d->SetParent(b, false); }},
        {"the old chain's root turns", [&] { a->Rotate({0, 33, 0}, true); }},
        {"its parent leaves the chain", [&] { d->SetParent(nullptr, false); }},
        {"the chain it left turns", [&] { a->SetLocalRotation(Quaternion::Euler(1, 2, 3)); }},
    };
    for (const auto& row : rows) {
        (void)c->rotation(); // kept from before the change
        row.apply();
        const Quaternion got = c->rotation(), want = Composed(c);
        EXPECT_EQ(got.x, want.x) << row.change;
        EXPECT_EQ(got.y, want.y) << row.change;
        EXPECT_EQ(got.z, want.z) << row.change;
        EXPECT_EQ(got.w, want.w) << row.change;
    }
    Engine::Get().Reset();
}

} // namespace
