// The game in a browser page: the same scenes, services and frame order as a windowed desktop run, with the
// browser's animation frames driving the loop (the fixed physics steps accumulate inside it as always).
// The page's script (page/kernelworks.pre.js) has mounted the data folder before main runs.
#include "app/kernelworks/AppWindow.h"
#include "app/kernelworks/SceneTypes.h"
#include "app/kernelworks/ServiceStandIns.h"
#include "game/GameSetup.h"
#include "platform/anim/AnimTypes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlMixerAudioBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Time.h"
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UITypes.h"
#include "platform/video/VideoTypes.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace kw {

namespace {

class AppEvents : public IApplicationEventSink {
  public:
    explicit AppEvents(FrameLoop& loop) : _loop(loop) {}
    void OnQuitRequested() override {} // a page is closed by its tab, never by the game
    void OnPause(bool paused) override { _loop.NotifyPause(paused); }
    void OnFocus(bool focused) override { _loop.NotifyFocus(focused); }
    void OnResize(int w, int h) override { Camera::SetScreenSize(w, h); }

  private:
    FrameLoop& _loop;
};

// Everything one page run keeps; it lives as long as the page.
struct WebRun {
    FrameLoop& loop = Engine::Get().Loop();
    AppEvents events{loop};
    InputSystem input;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<IAudioBackend> audio;
    double lastMs = 0;
    long long frames = 0;
    // The game's own share of the last frames (update, physics and the GL calls, not the GPU's work).
    std::array<float, 240> frameMs{};
    double firstFrameAt = -1;     // ms since the page's time origin
    double firstGameFrameAt = -1; // the first frame of the game scene, the first that takes a touch
    std::string state;            // the test hook's last answer, kept so the page can read it
};
WebRun* g_run = nullptr;

void Frame() {
    WebRun& run = *g_run;
    const double now = emscripten_get_now();
    float dt = run.frames == 0 ? 1.0f / float(std::max(1, Application::targetFrameRate))
                               : float((now - run.lastMs) / 1000.0);
    run.lastMs = now;
    run.loop.RunFrame(dt);
    run.window->Present();
    run.frameMs[size_t(run.frames) % run.frameMs.size()] = float(emscripten_get_now() - now);
    if (run.frames == 0) run.firstFrameAt = emscripten_get_now();
    if (run.firstGameFrameAt < 0 && SceneManager::GetActiveScene() &&
        SceneManager::GetActiveScene()->Name() == "Game")
        run.firstGameFrameAt = emscripten_get_now();
    ++run.frames;
}

int Start() {
    // The page hands its settings over as query values (seed) and keeps the data folder at /data.
    const int seed = EM_ASM_INT({ return Module["kwSeed"] || 1; });
    Application::isHeadless = false;
    if (!Application::SetPersistentDataPath("/data")) return 1;
    Log::SetLogFile((std::filesystem::path(Application::persistentDataPath()) / "kernelworks.log").string());
    EM_ASM({ Module["kwStorageAtStart"](); });
    Random::InitState(std::uint32_t(seed));

    g_run = new WebRun(); // for the page's whole life: a tab is closed, never the game
    WebRun& run = *g_run;
    double cssW = 412, cssH = 915;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const int w = std::max(1, int(cssW)), h = std::max(1, int(cssH));
    run.input.State().SetScreenSize(w, h);
    Camera::SetScreenSize(w, h);
    // The page chooses what drawing may cost (page.js: a software GL gets the light path). Baking is off
    // for every page: a baked stream re-sends megabytes of vertices a frame, which the browser copies to
    // its GPU process and which stall the frame whenever the GPU is behind.
    RenderPath path;
    path.msaaSamples = EM_ASM_INT({ return "kwMsaa" in Module ? Module["kwMsaa"] : 4; });
    path.highDpi = EM_ASM_INT({ return "kwHighDpi" in Module && !Module["kwHighDpi"] ? 0 : 1; }) != 0;
    path.baking = false;
    std::string err;
    run.window = AppWindow::Open("Kernelworks", w, h, false, true, &run.events, run.input, err, path);
    if (!run.window) {
        EM_ASM({ Module["kwFail"]("This browser cannot draw the game (WebGL 2): " + UTF8ToString($0)); },
               err.c_str());
        return 1;
    }
    RenderSystem::Instance().SetRenderer(&run.window->Renderer());
    RenderSystem::Instance().SetShadowsAllowed(
        EM_ASM_INT({ return "kwShadows" in Module && !Module["kwShadows"] ? 0 : 1; }) != 0);

    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterUITypes();
    RegisterAnimTypes();
    RegisterVideoTypes();
    run.audio = SdlMixerAudioBackend::OpenOrNull();
    Audio::SetBackend(run.audio.get());
    Canvas::SetScreenSize(float(w), float(h));
    UISystem::Instance().SetRenderer(RenderSystem::Instance().renderer());
    MeshCollider::SetMeshSource(&RenderSystem::MeshGeometry);
    run.loop.Add(FramePhase::Input, [&run](float) {
        run.input.Poll(Time::realtimeSinceStartup);
        Vector2 screen = Input::ScreenSize();
        if (screen.x > 0 && screen.y > 0) {
            Camera::SetScreenSize(int(screen.x), int(screen.y));
            Canvas::SetScreenSize(screen.x, screen.y);
        }
        UISystem::Instance().ProcessPointers(Input::PointerEvents());
    });
    run.loop.Add(FramePhase::EndOfFrame, [](float) {
        Audio::Backend().Update(Time::realtimeSinceStartup);
        ServiceStandIns::Update();
    });
    run.loop.Add(FramePhase::Render, [&run](float) {
        int dw = 0, dh = 0;
        run.window->DrawableSize(dw, dh);
        RenderSystem::Instance().Render(dw, dh);
    });

    game::GameSetup::Install();
    RegisterSceneTypes();
    // The store page opens in a new tab, after the same checks as on the desktop (Application::OpenURL).
    // Not with "noopener": window.open then answers null even for a tab it opened, so a blocked tab could
    // not be told from an opened one. The new tab's link back to the game is cut instead.
    Application::SetUrlOpener([](const std::string& url) {
        const bool opened = EM_ASM_INT(
                                {
                                    var tab = window.open(UTF8ToString($0), "_blank");
                                    if (tab) tab.opener = null;
                                    return tab ? 1 : 0;
                                },
                                url.c_str()) != 0;
        if (!opened) Log::Warning("Application", "the browser did not open a tab for the link", url);
        return opened;
    });
    const std::string buildList =
        (std::filesystem::path(Application::assetsPath()) / "Scenes" / "BuildList.json").string();
    if (std::string error; !SceneManager::LoadBuildList(buildList, error)) {
        EM_ASM({ Module["kwFail"](UTF8ToString($0)); }, error.c_str());
        return 2;
    }
    ServiceStandIns::Install();
    StartupHooks::Run(StartupPhase::BeforeSceneLoad);
    const int scene = EM_ASM_INT({ return Module["kwScene"] || 0; });
    if (!SceneManager::LoadSceneImmediate(scene)) {
        EM_ASM({ Module["kwFail"]("there is no scene " + $0); }, scene);
        return 2;
    }
    StartupHooks::Run(StartupPhase::AfterSceneLoad);
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

} // namespace

} // namespace kw

extern "C" {

// The page's test hook: what the run has done so far, as JSON.
EMSCRIPTEN_KEEPALIVE const char* kw_state() {
    using namespace kw;
    if (!g_run) return "{}";
    nlohmann::json j = game::GameSetup::ReportFields({});
    j["frames"] = g_run->frames;
    j["time"] = Time::time;
    j["scene"] = SceneManager::GetActiveScene() ? SceneManager::GetActiveScene()->Name() : "";
    j["first_frame_ms"] = g_run->firstFrameAt;
    j["first_game_frame_ms"] = g_run->firstGameFrameAt;
    const size_t n = size_t(std::min<long long>(g_run->frames, (long long)g_run->frameMs.size()));
    nlohmann::json ms = nlohmann::json::array();
    for (size_t i = 0; i < n; ++i)
        ms.push_back(g_run->frameMs[i]);
    j["frame_ms"] = ms;
    j["bodies"] = PhysicsSystem::Instance().BodyCount();
    g_run->state = j.dump();
    return g_run->state.c_str();
}

// The page is hidden, closing or shown again (kernelworks.pre.js): a hidden page gets no more frames, so
// the game pauses, and saves, inside the browser's event.
EMSCRIPTEN_KEEPALIVE void kw_set_paused(int paused) {
    if (kw::g_run && bool(paused) != kw::Application::isPaused) kw::g_run->loop.NotifyPause(paused != 0);
}

// The test hook's way to hand the game a link, as the cross-promotion button does.
EMSCRIPTEN_KEEPALIVE int kw_open_url(const char* url) {
    return kw::Application::OpenURL(url) ? 1 : 0;
}

// What the page's storage (kernelworks.pre.js) tells the game, said as the desktop says it of a folder that
// cannot be written: once per reason, the game playing on with its progress in memory.
EMSCRIPTEN_KEEPALIVE void kw_storage_failed(const char* reason, int) {
    const std::string folder = kw::Application::persistentDataPath();
    kw::Log::Error("SaveSerializer",
                   "cannot save in the folder '" + folder + "': the browser's storage refused it (" + reason +
                       "); the game plays on with its progress in memory, and saves it as soon "
                       "as the storage takes it again (further failures are counted, not repeated)",
                   folder);
}

EMSCRIPTEN_KEEPALIVE void kw_storage_works_again(const char* reason, int failures) {
    const std::string folder = kw::Application::persistentDataPath();
    kw::Log::Message("SaveSerializer",
                     "saving to '" + folder + "' in the browser's storage works again after " +
                         std::to_string(failures) + " refused " + (failures == 1 ? "write" : "writes") +
                         " (" + reason + ")",
                     folder);
}

// Nothing of the stored folder could be read, so it may hold progress this page never saw: the game plays
// from a new record and the page writes nothing there for this visit.
EMSCRIPTEN_KEEPALIVE void kw_storage_unreadable(const char* reason, int) {
    const std::string folder = kw::Application::persistentDataPath();
    kw::Log::Error("SaveSerializer",
                   "cannot read the folder '" + folder + "' from the browser's storage (" + reason +
                       "); the game plays without the saved progress, and nothing is saved "
                       "this visit, so what the storage holds is kept as it is",
                   folder);
}
}

int main() {
    return kw::Start();
}
