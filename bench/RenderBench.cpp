// CPU side of a frame: how long batching and sprite building take, and how long piece meshes take to make;
// the draw calls of a game frame, 1000 pieces under the full HUD, counted by the renderer's stats; and
// that frame's CPU cost through OpenGL with shadows on and off (needs a display: run under xvfb-run).
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameCompiler.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlWindow.h"
#include "platform/ui/BuiltinSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>

namespace {

// A machine full of pieces: n mesh items over four meshes and two materials each, a few transparent,
// plus a HUD of 60 overlay quads with fills.
kw::RenderFrame PiecesFrame(int n) {
    kw::RenderFrame f;
    f.width = 1080;
    f.height = 1920;
    kw::CameraView cam;
    cam.position = {0, 3, -8};
    cam.rotation = kw::Quaternion::Euler(20, 0, 0);
    for (int i = 0; i < n; ++i) {
        kw::Material m;
        m.lit = i % 8 != 0;
        m.transparent = i % 50 == 0;
        m.baseColor = {1, static_cast<float>(i % 7) / 7, 0.5f};
        float a = static_cast<float>(i) * 0.37f;
        cam.meshes.push_back(
            {kw::MeshHandle{static_cast<uint32_t>(1 + i % 4)}, m,
             kw::Matrix4x4::TRS({std::cos(a) * 2, static_cast<float>(i % 40) * 0.1f, std::sin(a) * 2},
                                kw::Quaternion::Euler(a * 30, a * 50, 0), kw::Vector3::One())});
    }
    f.cameras.push_back(cam);
    for (int i = 0; i < 60; ++i) {
        kw::OverlayQuad q;
        q.rect = {static_cast<float>(i % 10) * 100, static_cast<float>(i / 10) * 100, 90, 90};
        q.texture = kw::TextureHandle{static_cast<uint32_t>(1 + i % 3)};
        q.fill = i % 3 == 0 ? kw::OverlayQuad::Fill::Radial360 : kw::OverlayQuad::Fill::None;
        q.fillAmount = 0.7f;
        f.overlay.push_back(q);
    }
    return f;
}

void BM_CompileFrame(benchmark::State& state) {
    kw::RenderFrame frame = PiecesFrame(static_cast<int>(state.range(0)));
    kw::FrameCompiler compiler;
    kw::CompiledFrame out;
    auto lookup = [](kw::MeshHandle) -> std::optional<uint32_t> { return 1280; };
    for (auto _ : state) {
        compiler.Compile(frame, lookup, out);
        benchmark::DoNotOptimize(out.instances.data());
    }
    state.counters["draws"] = out.stats.drawCalls;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CompileFrame)->Arg(1000)->Arg(5000);

// The game's screen: a machine of 40 parts and 1000 pieces (plain, dyed and gold), fever sparks, signs and
// floating money texts on world canvases, and every HUD widget the game shows at once: money bar, six
// stage buttons, arrows, three upgrade buttons, fever gauge, four boost buttons with timer rings, the
// order panel with its check ring, sound and vibration switches, store button, tap hint.
class GameScreen {
  public:
    // Draws through the given renderer, or through a headless one of its own.
    explicit GameScreen(kw::IRenderer* through = nullptr) : renderer(through ? *through : nullRenderer) {
        kw::Engine::Get().Reset();
        kw::Canvas::SetScreenSize(540, 960);
        kw::Camera::SetScreenSize(540, 960);
        kw::RenderSystem::Instance().SetRenderer(&renderer);
        kw::UISystem::Instance().SetRenderer(&renderer);
        kw::Scene& scene = *kw::SceneManager::GetActiveScene();
        kw::GameObject* cam = scene.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 2, -17});
        cam->AddComponent<kw::Camera>();
        kw::GameObject* sun = scene.CreateGameObject("Sun");
        sun->transform()->SetRotation(kw::Quaternion::Euler(48, -35, 0));
        light = sun->AddComponent<kw::Light>();
        const kw::Color parts[4] = {
            {0.8f, 0.3f, 0.3f}, {1, 0.85f, 0.4f}, {0.95f, 0.9f, 0.8f}, {0.6f, 0.6f, 0.65f}};
        for (int i = 0; i < 40; ++i) {
            auto* r = scene.CreateGameObject("part")->AddComponent<kw::MeshRenderer>();
            r->mesh = i % 5 == 0 ? "Cylinder" : "Box";
            r->color = parts[i % 4];
            r->transform()->SetPosition({float(i % 5) - 2, float(i / 5), 0});
        }
        auto* glass = scene.CreateGameObject("glass")->AddComponent<kw::MeshRenderer>();
        glass->transparent = true;
        glass->color = {1, 1, 1, 0.2f};
        const kw::Color pieces[4] = {
            {1, 0.97f, 0.85f}, {0.95f, 0.4f, 0.5f}, {0.4f, 0.7f, 1}, {1, 0.8f, 0.2f}};
        for (int i = 0; i < 1000; ++i) {
            auto* r = scene.CreateGameObject("Popcorn")->AddComponent<kw::MeshRenderer>();
            r->mesh = "Popcorn";
            r->color = pieces[i % 4];
            r->emission = i % 4 == 3 ? kw::Color{0.3f, 0.2f, 0} : kw::Color::Black();
            r->transform()->SetPosition({float(i % 20) * 0.2f - 2, float(i / 20) * 0.2f, 0});
        }
        auto* sparks = scene.CreateGameObject("Fever_Effect")->AddComponent<kw::ParticleSystem>();
        sparks->Emit(60);
        for (int i = 0; i < 12; ++i)
            WorldText(scene, i);
        BuildHud(scene);
    }
    ~GameScreen() { kw::Engine::Get().Reset(); } // while the renderer still exists
    void Frame(int n) {
        money->text = std::to_string(123456 + n * 37);
        mps->text = std::to_string(900 + n % 50) + "/s";
        ring->fillAmount = float(n % 100) / 100.0f;
        kw::RenderSystem::Instance().Render(540, 960);
    }
    const kw::RenderStats& Stats() const { return renderer.Stats(); }
    size_t UiQuads() const { return kw::RenderSystem::Instance().LastFrame().overlay.size(); }

  private:
    kw::GameObject* Node(kw::Scene& scene, kw::Transform* parent, kw::Vector2 anchor, kw::Vector2 pos,
                         kw::Vector2 size) {
        kw::GameObject* go = scene.CreateGameObject("ui", parent);
        auto* rt = go->AddComponent<kw::RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }
    kw::UI::Image* Img(kw::Scene& scene, kw::Transform* parent, kw::Vector2 anchor, kw::Vector2 pos,
                       kw::Vector2 size, const char* sprite, int type = 0) {
        auto* img = Node(scene, parent, anchor, pos, size)->AddComponent<kw::UI::Image>();
        img->sprite = sprite ? sprite : "";
        img->type = type;
        return img;
    }
    kw::UI::Text* Label(kw::Scene& scene, kw::Transform* parent, const std::string& text) {
        auto* t = Node(scene, parent, {0.5f, 0.5f}, {0, 0}, {0, 0})->AddComponent<kw::UI::Text>();
        t->GetComponent<kw::RectTransform>()->anchorMin = {0, 0};
        t->GetComponent<kw::RectTransform>()->anchorMax = {1, 1};
        t->text = text;
        t->bold = true;
        return t;
    }
    // A rounded button with its shadow and a label.
    kw::Transform* Button(kw::Scene& scene, kw::Transform* parent, kw::Vector2 anchor, kw::Vector2 pos,
                          kw::Vector2 size, const std::string& label) {
        Img(scene, parent, anchor, {pos.x, pos.y - 8}, {size.x + 24, size.y + 24}, kw::BuiltinSprites::SHADOW,
            1);
        kw::UI::Image* face = Img(scene, parent, anchor, pos, size, kw::BuiltinSprites::ROUNDED, 1);
        face->gameObject()->AddComponent<kw::UI::Button>()->targetGraphic = face;
        Label(scene, face->transform(), label);
        return face->transform();
    }
    void WorldText(kw::Scene& scene, int i) {
        kw::GameObject* go = scene.CreateGameObject("Floating_Money");
        go->transform()->SetPosition({float(i % 4) - 1.5f, float(i / 4) + 1, -1});
        go->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
        go->AddComponent<kw::RectTransform>();
        auto* c = go->AddComponent<kw::Canvas>();
        c->renderMode = 2;
        c->worldSize = {300, 100};
        c->sortingOrder = i;
        Img(scene, go->transform(), {0, 0.5f}, {40, 0}, {60, 60}, kw::BuiltinSprites::CIRCLE);
        Label(scene, Node(scene, go->transform(), {0.5f, 0.5f}, {30, 0}, {220, 90})->transform(),
              std::string("+").append(std::to_string(10 * i)));
    }
    void BuildHud(kw::Scene& scene) {
        kw::GameObject* canvasGo = scene.CreateGameObject("Main_Canvas");
        canvasGo->AddComponent<kw::RectTransform>();
        canvasGo->AddComponent<kw::Canvas>();
        kw::Transform* c = canvasGo->transform();
        kw::Transform* bar = Img(scene, c, {0.5f, 1}, {0, -90}, {1080, 180}, nullptr)->transform();
        kw::Transform* moneyBox =
            Img(scene, bar, {0.5f, 0.5f}, {0, 0}, {560, 132}, kw::BuiltinSprites::ROUNDED, 1)->transform();
        Img(scene, moneyBox, {0, 0.5f}, {70, 0}, {84, 84}, kw::BuiltinSprites::CIRCLE);
        money = Label(scene, moneyBox, "0");
        for (int i = 0; i < 6; ++i) {
            kw::Transform* b = Button(scene, c, {0.5f, 1}, {float(i % 3 - 1) * 350, -260}, {330, 124},
                                      std::string("第").append(std::to_string(i + 1)).append("关"));
            if (i == 0) mps = Label(scene, b, "0/s");
            b->gameObject()->SetActive(i < 3);
        }
        Button(scene, c, {1, 0.5f}, {-128, 250}, {220, 190}, "下一关 ➜");
        Button(scene, c, {0, 0.5f}, {128, 250}, {220, 190}, "⬅ 上一关");
        const char* upgrades[3] = {"添加爆米花", "增加收益", "添加机器"};
        kw::Transform* lower = Img(scene, c, {0.5f, 0}, {0, 165}, {1080, 330}, nullptr)->transform();
        for (int i = 0; i < 3; ++i) {
            kw::Transform* b =
                Button(scene, lower, {0.5f, 0.5f}, {float(i - 1) * 350, 0}, {330, 270}, upgrades[i]);
            Label(scene, b, std::to_string(100 * (i + 1)));
        }
        // Fever gauge: a track and a bar filled from the left.
        Img(scene, c, {0.5f, 0}, {0, 380}, {700, 40}, kw::BuiltinSprites::ROUNDED_SMALL, 1);
        kw::UI::Image* fever = Img(scene, c, {0.5f, 0}, {0, 380}, {690, 30}, nullptr, 3);
        fever->fillAmount = 0.4f;
        // Boost buttons, parked at the right edge, each with its timer ring.
        for (int i = 0; i < 4; ++i) {
            kw::Transform* b = Button(scene, c, {1, 0.5f}, {-120, -100 - float(i) * 10}, {200, 200}, "x2");
            ring = Img(scene, b, {0.5f, 0.5f}, {0, 0}, {180, 180}, kw::BuiltinSprites::RING, 3);
            ring->fillMethod = 4;
        }
        // Order panel in a window that clips it while it slides.
        kw::UI::Image* window = Img(scene, c, {0, 0.5f}, {230, -300}, {460, 200}, nullptr);
        window->gameObject()->AddComponent<kw::UI::Mask>()->showMaskGraphic = false;
        kw::Transform* order =
            Button(scene, window->transform(), {0.5f, 0.5f}, {-100, 0}, {420, 180}, "点击 30 次");
        kw::UI::Image* check = Img(scene, order, {1, 0.5f}, {-50, 0}, {70, 70}, kw::BuiltinSprites::RING, 3);
        check->fillMethod = 4;
        for (int i = 0; i < 2; ++i) {
            kw::Transform* t =
                Button(scene, c, {0, 1}, {80 + float(i) * 130, -400}, {110, 110}, i ? "震" : "音");
            t->gameObject()->AddComponent<kw::UI::Toggle>();
        }
        Button(scene, c, {1, 1}, {-110, -400}, {180, 110}, "商店");
        kw::UI::Image* hint = Img(scene, c, {0.5f, 0}, {0, 430}, {420, 104}, kw::BuiltinSprites::ROUNDED, 1);
        Label(scene, hint->transform(), "点击屏幕");
    }

  public:
    kw::Light* light = nullptr;

  private:
    kw::NullRenderer nullRenderer;
    kw::IRenderer& renderer;
    kw::UI::Text* money = nullptr;
    kw::UI::Text* mps = nullptr;
    kw::UI::Image* ring = nullptr;
};

void BM_GameFrameDrawCalls(benchmark::State& state) {
    GameScreen screen;
    int n = 0;
    for (int i = 0; i < 3; ++i)
        screen.Frame(n++); // texts and sprites settle in the atlas
    uint32_t maxDraws = 0;
    for (auto _ : state) {
        screen.Frame(n++);
        maxDraws = std::max(maxDraws, screen.Stats().drawCalls);
    }
    state.counters["draws"] = screen.Stats().drawCalls;
    state.counters["max_draws"] = maxDraws;
    state.counters["shadow_draws"] = screen.Stats().shadowDrawCalls;
    state.counters["instances"] = screen.Stats().instances;
    state.counters["ui_quads"] = double(screen.UiQuads());
}
BENCHMARK(BM_GameFrameDrawCalls)->Unit(benchmark::kMillisecond);

// The same frame through OpenGL, argument 1 with shadows and 0 without. Timed on the benchmark thread's
// CPU clock: building the frame from the scene, compiling it and issuing every GL call. Mesa's llvmpipe
// rasterises on worker threads, off that clock; the buffer swap that waits for them is outside the timing.
void BM_GameFrameGl(benchmark::State& state) {
    kw::SdlWindow::Config config;
    config.width = 540;
    config.height = 960;
    config.hidden = true;
    std::string error;
    auto window = kw::SdlWindow::Create(config, error);
    std::unique_ptr<kw::GlRenderer> gl = window ? kw::GlRenderer::Create(error) : nullptr;
    if (!gl) {
        state.SkipWithError(("no OpenGL (run under xvfb-run): " + error).c_str());
        return;
    }
    {
        GameScreen screen(gl.get());
        screen.light->shadows = state.range(0) != 0;
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            screen.Frame(n++);
            window->SwapBuffers();
        }
        for (auto _ : state) {
            screen.Frame(n++);
            state.PauseTiming();
            window->SwapBuffers();
            state.ResumeTiming();
        }
        state.counters["draws"] = screen.Stats().drawCalls;
        state.counters["shadow_draws"] = screen.Stats().shadowDrawCalls;
        state.counters["instances"] = screen.Stats().instances;
    } // the scene goes while the renderer and its context still exist
    gl.reset();
}
BENCHMARK(BM_GameFrameGl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PopcornMesh(benchmark::State& state) {
    uint32_t seed = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(kw::MeshFactory::Popcorn(seed++).positions.data());
}
BENCHMARK(BM_PopcornMesh);

} // namespace
