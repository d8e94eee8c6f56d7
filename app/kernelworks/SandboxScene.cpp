/*
 * Turns taps into falling pieces and keeps two figures, a count and a hash, by which runs can be
 * compared. Update calls Drop for each touch that began this frame. Drop makes new pieces until
 * the pile holds maxPieces, then takes the oldest from the front of the deque and puts it back at
 * the end. Awake makes its dropper the current one, through which SandboxPileHash reaches the
 * pile, while the count lives outside the component and can still be read once the dropper is
 * gone.
 */
#include "app/kernelworks/SandboxScene.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/ToneSynth.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <deque>

namespace kw {

namespace {

// Counts drops, not objects: a recycled piece counts again, so the number goes on rising past
// maxPieces.
long long g_piecesMade = 0;

// Drops a handful of pieces per tap; reuses the oldest once the pile reaches its cap.
class SandboxDropper : public Component {
public:
    const char* TypeName() const override { return "SandboxDropper"; }
    int piecesPerTap = 4;
    int maxPieces = 600;
    Vector3 dropPoint{-1.2f, 4.0f, 0.0f};

    Ref<UI::Text> counter; // the banner text showing the count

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
            // At the cap the oldest piece is taken instead of a new one, and it keeps the mesh,
            // colour and collider it was made with; kind matters just for new pieces. Either way
            // the piece is inactive when it is moved below, and is switched on at its new place.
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
            // With the default drop point x falls between -1.5 and -0.9, y between 4.0 and 4.4 and
            // z between -0.5 and 0.5, so the pieces of one tap start apart.
            go->transform()->SetPosition(dropPoint + Vector3{Random::Range(-0.3f, 0.3f), Random::Range(0.0f, 0.4f),
                                                             Random::Range(-0.5f, 0.5f)});
            go->transform()->SetRotation(Quaternion::Euler(Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0));
            go->SetActive(true);
            auto* rb = go->GetComponent<Rigidbody>();
            // A recycled piece may still have speed from its last fall, and the push below adds to
            // whatever is there.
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
    // Goes from the oldest piece to the newest, so the order of the pile counts as well as the
    // places. Each coordinate is rounded to thousandths and fed in byte by byte, lowest first:
    // 0.25 becomes 250.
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
    void Awake() override {
        current = this;
        g_piecesMade = 0; // the count is of this scene's pile
    }
    void OnDestroy() override {
        // If another dropper has already woken and taken over, its pointer must stay.
        if (current == this) current = nullptr;
    }

private:
    std::deque<GameObject*> _pieces;
    AudioSource _sound;
    AudioClip _pop = ToneSynth::Pop();
};

SandboxDropper* SandboxDropper::current = nullptr;

} // namespace

// Keeps its value after the scene is gone, whereas the hash below is 0 without a dropper.
long long SandboxPiecesMade() { return g_piecesMade; }
unsigned long long SandboxPileHash() { return SandboxDropper::current ? SandboxDropper::current->PileHash() : 0; }

void RegisterSandboxTypes() {
    ComponentRegistry::Register<SandboxDropper>("SandboxDropper")
        .Field("piecesPerTap", &SandboxDropper::piecesPerTap)
        .Field("maxPieces", &SandboxDropper::maxPieces)
        .Field("dropPoint", &SandboxDropper::dropPoint)
        .Field("counter", &SandboxDropper::counter);
}

} // namespace kw
