#include "app/kernelworks/GameRunner.h"

#include "app/kernelworks/AllocationCounter.h"
#include "app/kernelworks/AppWindow.h"
#include "app/kernelworks/BalanceBuyer.h"
#include "app/kernelworks/DevInspector.h"
#include "app/kernelworks/FlowCheck.h"
#include "app/kernelworks/FlowProbe.h"
#include "app/kernelworks/ProgressBar.h"
#include "app/kernelworks/QuitSignals.h"
#include "app/kernelworks/RunReport.h"
#include "app/kernelworks/SandboxScene.h"
#include "app/kernelworks/SceneTypes.h"
#include "app/kernelworks/SessionRecorder.h"
#include "app/kernelworks/ServiceStandIns.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/engine/Time.h"
#include "platform/input/AutoTapper.h"
#include "platform/input/AutoTapperSettings.h"
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptInputBackend.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlMixerAudioBackend.h"
#include "platform/anim/AnimTypes.h"
#include "platform/video/VideoTypes.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UITypes.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

#if defined(KERNELWORKS_HAS_GAME) && __has_include("game/GameSetup.h")
#include "game/GameSetup.h"
// Set only when the build asks for the game and its setup header is found; without it the runner
// still builds and runs the other scenes.
#define KERNELWORKS_GAME_SCENE 1
#endif

namespace kw {

namespace {

// A 9:16 portrait start size, given alike to input, camera, canvas and window so that they agree
// before the first input poll.
constexpr int SCREEN_W = 540, SCREEN_H = 960;

// Window and script events that are not input reach the engine here.
class AppEvents : public IApplicationEventSink {
public:
    // Keeps a reference, so the loop has to outlive this sink.
    explicit AppEvents(FrameLoop& loop) : _loop(loop) {}
    void OnQuitRequested() override { Application::Quit(); }
    void OnPause(bool paused) override { _loop.NotifyPause(paused); }
    void OnFocus(bool focused) override { _loop.NotifyFocus(focused); }
    // Only the camera changes here; the canvas takes its size from the input state in the Input
    // phase.
    void OnResize(int w, int h) override { Camera::SetScreenSize(w, h); }

private:
    FrameLoop& _loop;
};

// Sums over the scenes loaded at the moment of the call, so the report has to ask before the
// engine is reset.
size_t CountObjects() {
    size_t n = 0;
    SceneManager::ForEachLoadedScene([&](Scene& s) { n += s.ObjectCount(); });
    return n;
}

} // namespace

int RunGame(const CommandLine& opt) {
    if (opt.flowCheck) return FlowCheck::Run(opt);
    QuitSignals::Install();
    Application::isHeadless = opt.headless;
    if (!Application::SetPersistentDataPath(opt.dataDir)) return 1;
    Log::SetLogFile((std::filesystem::path(Application::persistentDataPath()) / "kernelworks.log").string());
    Random::InitState(opt.seed);

    FrameLoop& loop = Engine::Get().Loop();
    AppEvents events(loop);
    // A recorded session runs on the headless clock (every frame 1/60 s of game time, paced to real time),
    // so that a replay lands every event on the same frame.
    std::unique_ptr<SessionRecorder> recorder;
    if (!opt.record.empty()) {
        std::string err;
        recorder = SessionRecorder::Start(opt.record, {opt.seed, opt.scene.value_or(0), {}},
                                          Application::persistentDataPath(), events, err);
        if (!recorder) {
            std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
            return 1;
        }
    }
    IApplicationEventSink* sink = recorder ? static_cast<IApplicationEventSink*>(recorder.get()) : &events;
    const bool fixedStep = opt.headless || recorder;
    InputSystem input;
    if (recorder) recorder->Attach(input.State());
    input.State().SetScreenSize(SCREEN_W, SCREEN_H);
    Camera::SetScreenSize(SCREEN_W, SCREEN_H);

    // A window for play and for screenshots; headless runs have no renderer at all: nothing would see a
    // frame, so none is built, no clip is decoded and texts are only laid out.
    std::unique_ptr<AppWindow> window;
    bool needWindow = !opt.headless || !opt.screenshot.empty();
    if (needWindow) {
        std::string err;
        window = AppWindow::Open("Kernelworks", SCREEN_W, SCREEN_H, /*hidden=*/opt.headless,
                                 /*allowOffscreen=*/!opt.screenshot.empty(), sink, input, err);
        if (!window) {
            std::fprintf(stderr,
                         "kernelworks: there is no display to open a window on (%s). Run headless with "
                         "--headless, or under a virtual display: xvfb-run -a ./run ...\n",
                         err.c_str());
            return 1;
        }
        RenderSystem::Instance().SetRenderer(&window->Renderer());
    }

    // F1 opens the developer inspector over a windowed run.
    std::unique_ptr<DevInspector> inspector;
    if (window && !opt.headless) {
        std::string err;
        inspector = DevInspector::Attach(
            *window, (std::filesystem::path(Application::persistentDataPath()) / "events.db").string(), err);
        if (!inspector) Log::Warning("Inspector", err);
    }

    ScriptInputBackend* script = nullptr;
    if (!opt.inputFile.empty()) {
        std::string err;
        auto s = ScriptInputBackend::LoadFile(opt.inputFile, err);
        if (!s) {
            std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
            return 2;
        }
        s->SetSink(sink);
        script = s.get();
        input.AddBackend(std::move(s));
    }
    AutoTapper* tapper = nullptr;
    if (!opt.autotap.empty()) {
        std::string err;
        auto settings = AutoTapperSettings::Parse(opt.autotap, err);
        if (!settings) {
            std::fprintf(stderr, "kernelworks: --autotap %s\n", err.c_str());
            return 2;
        }
        auto t = std::make_unique<AutoTapper>(*settings, opt.seed);
        tapper = t.get();
        input.AddBackend(std::move(t));
    }

    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterUITypes();
    RegisterAnimTypes();
    RegisterVideoTypes();
    // Sound: the mixer when a device opens, else silence that still counts what would have played.
    std::unique_ptr<IAudioBackend> audio =
        opt.headless
            ? std::unique_ptr<IAudioBackend>(std::make_unique<NullAudioBackend>(/*recordPlays=*/false))
            : SdlMixerAudioBackend::OpenOrNull();
    Audio::SetBackend(audio.get());
    // Whatever way the run ends, its scenes and subsystems (the sound backend's slot among them) go while the
    // window, its renderer and the sound backend still exist; the outside services' stand-ins go after the
    // scenes that use them.
    struct Teardown {
        ~Teardown() {
            Engine::Get().Reset();
            ServiceStandIns::Uninstall();
        }
    } teardown;
    Canvas::SetScreenSize(SCREEN_W, SCREEN_H);
    RenderSystem::Instance().SetShadowsAllowed(opt.shadows);
    UISystem::Instance().SetRenderer(RenderSystem::Instance().renderer());
    MeshCollider::SetMeshSource(&RenderSystem::MeshGeometry);
    // Physics and tweens join the frame on their own; input, drawing and sound belong to this run.
    loop.Add(FramePhase::Input, [&](float) {
        // Headless input runs on game time so a script replays the same way at any speed.
        input.Poll(fixedStep ? Time::time : Time::realtimeSinceStartup);
        Vector2 screen = Input::ScreenSize();
        if (screen.x > 0 && screen.y > 0) {
            Camera::SetScreenSize(int(screen.x), int(screen.y));
            Canvas::SetScreenSize(screen.x, screen.y);
        }
        UISystem::Instance().ProcessPointers(Input::PointerEvents());
    });
    loop.Add(FramePhase::EndOfFrame, [](float) {
        Audio::Backend().Update(Time::realtimeSinceStartup);
        ServiceStandIns::Update();
    });
    // The flow check's probe looks after each physics step (the goals and the floor take pieces only in
    // contact events) and after each frame.
    std::unique_ptr<FlowProbe> probe;
    if (!opt.flowProbe.empty()) {
        probe = std::make_unique<FlowProbe>(opt.flowFever);
        loop.Add(FramePhase::FixedStep, [&probe](float) { probe->AfterPhysicsStep(); });
    }
    int drawW = SCREEN_W, drawH = SCREEN_H;
    loop.Add(FramePhase::Render, [&](float) {
        if (!window) {
            UISystem::Instance().LayOutTexts(drawW);
            return;
        }
        window->DrawableSize(drawW, drawH);
        RenderSystem::Instance().Render(drawW, drawH);
        if (inspector) inspector->Draw();
    });

#ifdef KERNELWORKS_GAME_SCENE
    game::GameSetup::Install();
    RunReport::AddContributor([](nlohmann::json& j) {
        j.update(game::GameSetup::ReportFields(ServiceStandIns::AnalyticsEventsOfThisRun()));
    });
#endif
    RegisterSceneTypes();
    // A person playing in a window gets the store page in the browser; scripted and headless runs log the
    // link instead of opening anything.
    if (!opt.headless && !opt.frames && !opt.seconds)
        Application::SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    // The scenes and their layouts are documents; a damaged one stops the run before anything opens.
    const std::string buildList = (std::filesystem::path(Application::assetsPath()) / "Scenes" / "BuildList.json").string();
    if (std::string error; !SceneManager::LoadBuildList(buildList, error)) {
        std::fprintf(stderr, "kernelworks: %s\n", error.c_str());
        return 2;
    }
    RunReport::AddContributor([](nlohmann::json& j) {
        if (SceneManager::GetActiveScene()->Name() != "AdTest") return;
        if (const EventStore* events = ServiceStandIns::Events())
            j["ad_revenue_rows"] = events->Count("attribution", "ad_revenue");
        if (const AdMediationStandIn* mediation = ServiceStandIns::Mediation())
            j["ad_impressions"] = mediation->Impressions();
    });
    RunReport::AddContributor([](nlohmann::json& j) {
        if (SceneManager::GetActiveScene()->Name() != "Sandbox") return;
        j["sandbox_pieces_made"] = SandboxPiecesMade();
        j["sandbox_pile_hash"] = std::to_string(SandboxPileHash());
    });

    // The outside SDKs of this build; the SDK layer starts them from its own start-up hooks.
    ServiceStandIns::Install();
    StartupHooks::Run(StartupPhase::BeforeSceneLoad);
    int sceneIndex = opt.scene.value_or(0);
    if (!SceneManager::LoadSceneImmediate(sceneIndex)) {
        std::fprintf(stderr, "kernelworks: --scene %d: there are %d scenes (0 to %d)\n", sceneIndex,
                     SceneManager::SceneCountInBuildSettings(), SceneManager::SceneCountInBuildSettings() - 1);
        return 2;
    }
    StartupHooks::Run(StartupPhase::AfterSceneLoad);
    std::unique_ptr<BalanceBuyer> buyer;
    if (!opt.balanceSample.empty()) {
        std::string err;
        BalanceBuyer::Options o;
        o.maxSeconds = opt.seconds.value_or(0);
        o.computeWaits = opt.balanceComputeWaits;
        o.nights = opt.balanceNights;
        buyer = BalanceBuyer::Attach(loop, opt.balanceSample, o, err);
        if (!buyer) {
            std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
            return 1;
        }
    }

    // Stacks go straight to the file descriptor: writing them must not allocate.
    int traceFd = -1;
    if (!opt.traceAllocations.empty()) {
        traceFd = ::open(opt.traceAllocations.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (traceFd < 0) {
            std::fprintf(stderr, "kernelworks: --trace-allocations %s: %s\n", opt.traceAllocations.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    bool traceFailed = false;
    RunReport report;
    bool steadyFrom = false;
    ProgressBar progress;
    const bool bounded = opt.frames || opt.seconds;
    const float fixedFrame = 1.0f / float(std::max(1, Application::targetFrameRate));
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    long long frames = 0;
    while (!Application::quitRequested()) {
        if (int signal = QuitSignals::Pending()) {
            QuitSignals::Clear();
            Log::Message("Runner", std::string("quitting on ") + strsignal(signal));
            Application::Quit();
            break;
        }
        if (opt.frames && frames >= *opt.frames) break;
        if (opt.seconds && Time::time + 1e-9 >= *opt.seconds) break;
        auto now = std::chrono::steady_clock::now();
        float dt = fixedStep ? fixedFrame : std::chrono::duration<float>(now - last).count();
        if (!opt.headless && frames == 0) dt = fixedFrame;
        last = now;
        double physicsBefore = PhysicsSystem::Instance().TotalStepMilliseconds();
        const bool tracing = traceFd >= 0 && Time::time >= CommandLine::TRACE_FROM_SECONDS;
        if (tracing) {
            char mark[32];
            const int n = std::snprintf(mark, sizeof mark, "# frame %lld\n", frames);
            if (n > 0 && ::write(traceFd, mark, size_t(n)) < 0) {
                // A full disk: say so once and stop, rather than hand back a trace with holes.
                std::fprintf(stderr, "kernelworks: --trace-allocations %s: %s; tracing stopped\n",
                             opt.traceAllocations.c_str(), std::strerror(errno));
                ::close(traceFd);
                traceFd = -1;
                traceFailed = true;
            }
            AllocationCounter::TraceThisThread(traceFd);
        }
        if (!steadyFrom && Time::time >= CommandLine::TRACE_FROM_SECONDS) steadyFrom = report.MarkSteady(frames);
        auto f0 = std::chrono::steady_clock::now();
        loop.RunFrame(dt);
        if (probe) probe->AfterFrame();
        auto f1 = std::chrono::steady_clock::now();
        if (tracing) AllocationCounter::TraceThisThread(-1);
        ++frames;
        if (fixedStep) ServiceStandIns::AwaitAnalyticsAnswer(2.0);
        bool lastFrame = (opt.frames && frames >= *opt.frames) || (opt.seconds && Time::time + 1e-9 >= *opt.seconds);
        if (lastFrame && !opt.screenshot.empty() && window) {
            std::string err;
            Image img;
            if (!window->Renderer().ReadPixels(img) || !PngWriter::Write(opt.screenshot, img, err)) {
                std::fprintf(stderr, "kernelworks: screenshot %s failed: %s\n", opt.screenshot.c_str(), err.c_str());
                return 1;
            }
        }
        if (window) {
            // Every GL draw of the frame, the shadow map's depth pass included.
            const RenderStats& stats = window->Renderer().Stats();
            report.AddDrawCalls(stats.drawCalls + stats.shadowDrawCalls);
        }
        if (window) window->Present();
        // A frame's allocations are those of the whole turn of the loop, as a counter preloaded into the
        // process sees them: the runner's own work between frames included.
        report.AddFrame(std::chrono::duration<double, std::milli>(f1 - f0).count(),
                        PhysicsSystem::Instance().TotalStepMilliseconds() - physicsBefore);
        if (inspector)
            inspector->AddFrame(std::chrono::duration<float, std::milli>(f1 - f0).count(),
                                float(PhysicsSystem::Instance().TotalStepMilliseconds() - physicsBefore),
                                loop.fixedStepsLastFrame());
        if (opt.headless && bounded)
            progress.Update(opt.frames ? double(frames) / double(*opt.frames) : Time::time / *opt.seconds);
        if (script && script->QuitRequested()) Application::Quit();
        if (!opt.headless && (!bounded || recorder)) {
            // Windowed: hold the target frame rate when vsync does not.
            auto spent = std::chrono::steady_clock::now() - now;
            auto budget = std::chrono::duration<double>(fixedFrame);
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
    progress.Finish();
    loop.NotifyQuit();
    bool recordFailed = false;
    if (std::string err; recorder && !recorder->Finish(err)) {
        std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
        recordFailed = true;
    }
    if (std::string err; buyer && !buyer->Finish(err)) {
        std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
        recordFailed = true;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (traceFd >= 0) ::close(traceFd);
    int rc = recordFailed || traceFailed ? 1 : 0;
    if (!opt.report.empty()) {
        auto j = report.ToJson(frames, Time::time, wall, CountObjects(), PhysicsSystem::Instance().BodyCount());
        if (tapper) j["autotap_taps"] = tapper->TapCount();
        std::string err;
        if (!report.Write(opt.report, j, err)) {
            std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
            rc = 1;
        }
    }
    if (probe) {
        std::string err;
        if (!report.Write(opt.flowProbe, probe->Row(), err)) {
            std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
            rc = 1;
        }
    }
    return rc;
}

} // namespace kw
