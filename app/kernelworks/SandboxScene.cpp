#include "app/kernelworks/SandboxScene.h"

#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/ToneSynth.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <deque>

namespace kw {

namespace {

long long g_piecesMade = 0;

// Drops a handful of pieces per tap; reuses the oldest once the pile reaches its cap.
class SandboxDropper : public Component {
public:
    const char* TypeName() const override { return "SandboxDropper"; }
    int piecesPerTap = 4;
    int maxPieces = 600;
    Vector3 dropPoint{-1.2f, 4.0f, 0.0f};

    UI::Text* counter = nullptr;

    void Update() override {
        for (int i = 0; i < Input::TouchCount(); ++i)
            if (Input::GetTouch(i).phase == TouchPhase::Began) Drop();
        if (counter) counter->text = "爆米花 " + std::to_string(g_piecesMade) + "  ➜  点击掉落";
    }

private:
    void Drop() {
        static const char* kinds[] = {"Popcorn", "Gem", "Coin", "Ball"};
        static const Color colors[] = {{1.0f, 0.93f, 0.7f}, {0.3f, 0.75f, 1.0f}, {1.0f, 0.78f, 0.2f}, {0.95f, 0.3f, 0.35f}};
        for (int i = 0; i < piecesPerTap; ++i) {
            int kind = int(g_piecesMade % 4);
            GameObject* go;
            if (int(_pieces.size()) >= maxPieces) {
                go = _pieces.front();
                _pieces.pop_front();
                go->SetActive(false);
            } else {
                go = gameObject()->scene()->CreateGameObject(std::string(kinds[kind]));
                auto* mr = go->AddComponent<MeshRenderer>();
                mr->mesh = kinds[kind];
                mr->color = colors[kind];
                if (kind == 2) {
                    auto* c = go->AddComponent<CylinderCollider>();
                    c->SetRadius(0.15f);
                    c->SetHeight(0.06f);
                } else {
                    go->AddComponent<SphereCollider>()->SetRadius(0.14f);
                }
                go->AddComponent<Rigidbody>()->SetMass(0.05f);
                go->SetActive(false);
            }
            go->transform()->SetPosition(dropPoint + Vector3{Random::Range(-0.3f, 0.3f), Random::Range(0.0f, 0.4f),
                                                             Random::Range(-0.5f, 0.5f)});
            go->transform()->SetRotation(Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0));
            go->SetActive(true);
            auto* rb = go->GetComponent<Rigidbody>();
            rb->SetVelocity({0, 0, 0});
            rb->AddForce({Random::Range(0.5f, 1.5f), 0, 0}, ForceMode::VelocityChange);
            rb->AddTorque(Random::OnUnitSphere() * 3.0f, ForceMode::VelocityChange);
            _pieces.push_back(go);
            ++g_piecesMade;
        }
        if (auto* ps = GetComponent<ParticleSystem>()) ps->Emit(8);
        _sound.PlayOneShot(_pop, 0.6f);
    }
public:
    unsigned long long PileHash() const {
        unsigned long long h = 1469598103934665603ull; // FNV-1a over the quantised positions
        for (GameObject* go : _pieces) {
            Vector3 p = go->transform()->position();
            for (int i = 0; i < 3; ++i) {
                long long q = std::llround(double(p[i]) * 1000.0);
                for (int b = 0; b < 8; ++b) {
                    h ^= (unsigned long long)(q >> (8 * b)) & 0xffu;
                    h *= 1099511628211ull;
                }
            }
        }
        return h;
    }
    static SandboxDropper* current;
    void Awake() override { current = this; }
    void OnDestroy() override {
        if (current == this) current = nullptr;
    }

private:
    std::deque<GameObject*> _pieces;
    AudioSource _sound;
    AudioClip _pop = ToneSynth::Pop();
};

SandboxDropper* SandboxDropper::current = nullptr;

GameObject* Block(Scene& scene, const char* name, Vector3 pos, Vector3 size, Vector3 euler, Color color) {
    GameObject* go = scene.CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    go->transform()->SetLocalScale(size);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = "Box";
    mr->color = color;
    go->AddComponent<BoxCollider>();
    return go;
}

} // namespace

long long SandboxPiecesMade() { return g_piecesMade; }
unsigned long long SandboxPileHash() { return SandboxDropper::current ? SandboxDropper::current->PileHash() : 0; }

void BuildSandboxScene(Scene& scene) {
    g_piecesMade = 0;
    GameObject* cam = scene.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 5.5f, -8.0f});
    cam->transform()->SetEulerAngles({30, 0, 0});
    auto* c = cam->AddComponent<Camera>();
    c->backgroundColor = {0.55f, 0.78f, 0.95f};
    c->fieldOfView = 55;

    GameObject* sun = scene.CreateGameObject("Directional Light");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->intensity = 1.1f;

    const Color wood{0.82f, 0.55f, 0.33f}, wall{0.93f, 0.36f, 0.3f}, ramp{0.35f, 0.7f, 0.45f};
    Block(scene, "Floor", {0, -0.25f, 0}, {5, 0.5f, 3}, {0, 0, 0}, wood);
    Block(scene, "Wall Left", {-2.6f, 0.75f, 0}, {0.2f, 2.5f, 3}, {0, 0, 0}, wall);
    Block(scene, "Wall Right", {2.6f, 0.75f, 0}, {0.2f, 2.5f, 3}, {0, 0, 0}, wall);
    Block(scene, "Wall Back", {0, 0.75f, 1.6f}, {5.4f, 2.5f, 0.2f}, {0, 0, 0}, wall);
    Block(scene, "Wall Front", {0, 0.35f, -1.6f}, {5.4f, 0.9f, 0.2f}, {0, 0, 0}, {0.95f, 0.85f, 0.4f});
    Block(scene, "Ramp", {-0.9f, 1.6f, 0}, {2.6f, 0.15f, 2.2f}, {0, 0, -25}, ramp);

    // A small HUD: a banner with the piece count.
    GameObject* canvasGo = scene.CreateGameObject("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>();
    GameObject* banner = scene.CreateGameObject("Banner", canvasGo->transform());
    auto* brt = banner->AddComponent<RectTransform>();
    brt->anchorMin = {0, 1};
    brt->anchorMax = {1, 1};
    brt->pivot = {0.5f, 1};
    brt->sizeDelta = {-80, 160};
    brt->anchoredPosition = {0, -60};
    banner->AddComponent<UI::Image>()->color = {0.1f, 0.1f, 0.2f, 0.6f};
    GameObject* label = scene.CreateGameObject("Count", banner->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 1};
    lrt->sizeDelta = {-40, -20};
    auto* text = label->AddComponent<UI::Text>();
    text->fontSize = 64;
    text->color = {1, 0.95f, 0.6f};

    GameObject* dropper = scene.CreateGameObject("Dropper");
    dropper->transform()->SetPosition({-1.2f, 4.0f, 0});
    dropper->AddComponent<SandboxDropper>()->counter = text;
    auto* ps = dropper->AddComponent<ParticleSystem>();
    ps->startColor = {1, 1, 0.8f};
}

} // namespace kw
