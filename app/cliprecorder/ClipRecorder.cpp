// Draws one of three little made-up games with the engine and writes its frames as raw RGBA, top row
// first, plus a synthesised sound track as a WAV file; ffmpeg turns the two into a clip.
//
//   kernelworks_cliprec --game PopPile|StrollTown|GemSpin --frames raw.rgba --wav sound.wav
//                       [--size 270x480] [--fps 24] [--seconds 3]
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/audio/ToneSynth.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SdlWindow.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UITypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kw;

namespace {

// Builds one drawable object. The position and scale are local, so for a shape with a parent they
// count from that parent. The object is returned so that callers can add a collider or a behaviour
// to it.
GameObject* Shape(Scene& scene, const char* name, const char* mesh, Vector3 pos, Vector3 scale, Color color,
                  Transform* parent = nullptr) {
    GameObject* go = scene.CreateGameObject(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalScale(scale);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = mesh;
    mr->color = color;
    return go;
}

// Makes a full-width strip with a stretched label inside. The anchors and the pivot share the same
// edge (y 1 for the top, 0 for the bottom), so the strip's height of 300 or 240 grows inwards from
// that edge. The returned text is still unset; the caller fills it in.
UI::Text* Band(Scene& scene, Transform* canvas, const std::string& name, bool top, Color textColor) {
    GameObject* band = scene.CreateGameObject(name, canvas);
    auto* rt = band->AddComponent<RectTransform>();
    rt->anchorMin = {0, top ? 1.0f : 0.0f};
    rt->anchorMax = {1, top ? 1.0f : 0.0f};
    rt->pivot = {0.5f, top ? 1.0f : 0.0f};
    rt->sizeDelta = {0, top ? 300.0f : 240.0f};
    band->AddComponent<UI::Image>()->color = top ? Color{0, 0, 0, 0.35f} : Color{0.15f, 0.75f, 0.3f, 0.9f};
    GameObject* label = scene.CreateGameObject("Label", band->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 1};
    // With the anchors in opposite corners the negative size is an inset: in the 300 high band the
    // label is 300 - 40 = 260 high.
    lrt->sizeDelta = {-60, -40};
    auto* text = label->AddComponent<UI::Text>();
    text->fontSize = 140;
    // Best fit picks a size from 40 to 140, and with wrapping off a long name has to shrink
    // instead of breaking into a second line.
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 40;
    text->resizeTextMaxSize = 140;
    text->bold = true;
    text->wrap = false;
    text->color = textColor;
    return text;
}

// The game's name across the top, and a call to play across the bottom.
void Title(Scene& scene, const std::string& name, Color color) {
    GameObject* canvasGo = scene.CreateGameObject("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>();
    Band(scene, canvasGo->transform(), "Name", true, color)->text = name;
    Band(scene, canvasGo->transform(), "Play", false, {1, 1, 1})->text = "PLAY FREE";
}

// Also adds the scene's one light, so each game calls this once; a second call would add a second
// sun as well as a second camera.
Camera* MakeCamera(Scene& scene, Vector3 pos, Vector3 euler, Color background) {
    GameObject* cam = scene.CreateGameObject("Camera");
    cam->transform()->SetPosition(pos);
    cam->transform()->SetEulerAngles(euler);
    auto* c = cam->AddComponent<Camera>();
    c->backgroundColor = background;
    c->fieldOfView = 55;
    GameObject* sun = scene.CreateGameObject("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    return c;
}

// Pieces rain into a bowl a handful at a time.
class Rain : public Component {
  public:
    // Seconds between two handfuls; Soundtrack places its pops at the same 0.25 s step, so change
    // both together.
    float every = 0.25f;
    void Update() override {
        _timer += Time::deltaTime;
        if (_timer < every) return;
        // Resetting to zero drops the overshoot, so the interval rounds up to whole frames: at 10
        // fps the timer passes 0.25 on the third frame and the handfuls come 0.3 s apart. At most
        // one handful falls per frame.
        _timer = 0;
        static const Color colors[] = {
            {1, 0.93f, 0.7f}, {0.3f, 0.75f, 1}, {1, 0.78f, 0.2f}, {0.95f, 0.3f, 0.35f}};
        // Five pieces share four colours and _n runs on between handfuls, so the first starts at
        // colour 0 and the second at 5 % 4 = 1. Nothing here removes pieces, so the number of
        // bodies to simulate grows with the clip's length.
        for (int i = 0; i < 5; ++i) {
            GameObject* go = Shape(
                *gameObject()->scene(), "Piece", "Popcorn",
                {Random::Range(-0.8f, 0.8f), 4.5f + Random::Range(0.0f, 0.6f), Random::Range(-0.4f, 0.4f)},
                {1, 1, 1}, colors[_n++ % 4]);
            go->AddComponent<SphereCollider>()->SetRadius(0.14f);
            go->AddComponent<Rigidbody>()->SetMass(0.05f);
        }
    }

  private:
    // Starts above the interval, so the first handful falls on the first update and the clip does
    // not open on an empty bowl.
    float _timer = 1;
    int _n = 0;
};

void PopPile(Scene& scene) {
    MakeCamera(scene, {0, 3.3f, -6.4f}, {20, 0, 0}, {0.98f, 0.72f, 0.45f});
    const Color wall{0.93f, 0.36f, 0.3f};
    // The bowl's parts get a collider but no Rigidbody, unlike the pieces that land on them.
    auto block = [&](Vector3 p, Vector3 s, Color c) {
        Shape(scene, "Block", "Box", p, s, c)->AddComponent<BoxCollider>();
    };
    // Half of the 0.5 height above a centre of -0.25 puts the floor's top at y = 0. The last
    // block, on the camera's side, is only 0.6 high against 2.2 for the others, which leaves the
    // view into the bowl open.
    block({0, -0.25f, 0}, {3.2f, 0.5f, 2}, {0.82f, 0.55f, 0.33f});
    block({-1.7f, 0.6f, 0}, {0.2f, 2.2f, 2}, wall);
    block({1.7f, 0.6f, 0}, {0.2f, 2.2f, 2}, wall);
    block({0, 0.6f, 1.1f}, {3.6f, 2.2f, 0.2f}, wall);
    block({0, 0.3f, -1.1f}, {3.6f, 0.6f, 0.2f}, {0.95f, 0.85f, 0.4f});
    scene.CreateGameObject("Rain")->AddComponent<Rain>();
    Title(scene, "POP PILE", {1, 0.97f, 0.8f});
}

// The sample figure walks past trees that slide by.
class Scroll : public Component {
  public:
    float speed = 1.6f;
    void Update() override {
        Vector3 p = transform()->localPosition();
        p.x -= speed * Time::deltaTime;
        // The wrap of 8 is four trees times their spacing of 2, so the gaps stay even. Adding it,
        // instead of setting a fixed position, keeps the overshoot: -4.05 becomes 3.95. Changing
        // the number of trees or their spacing means changing this too.
        if (p.x < -4) p.x += 8;
        transform()->SetLocalPosition(p);
    }
};

void StrollTown(Scene& scene) {
    MakeCamera(scene, {0, 1.5f, -4.6f}, {10, 0, 0}, {0.55f, 0.78f, 0.95f});
    Shape(scene, "Ground", "Box", {0, -0.05f, 0}, {12, 0.1f, 6}, {0.45f, 0.75f, 0.4f});
    for (int i = 0; i < 4; ++i) {
        // An empty parent holds the trunk and the crown, so one Scroll moves both.
        GameObject* tree = scene.CreateGameObject("Tree");
        tree->transform()->SetPosition({-3.0f + 2.0f * i, 0, 1.6f});
        Shape(scene, "Trunk", "Cylinder", {0, 0.5f, 0}, {0.18f, 0.5f, 0.18f}, {0.5f, 0.33f, 0.2f},
              tree->transform());
        Shape(scene, "Crown", "Sphere", {0, 1.3f, 0}, {0.9f, 0.9f, 0.9f}, {0.2f, 0.6f, 0.3f},
              tree->transform());
        tree->AddComponent<Scroll>();
    }
    GameObject* walker = Resources::Instantiate("Prefab/Sample/Walker");
    // The scene is recorded without the figure when the prefab gives no object. One that does load
    // must carry an Animator, as the next lines use it directly.
    if (walker) {
        // The figure itself is never moved here: turned by a quarter, it walks on the spot while
        // the trees slide towards negative x.
        walker->transform()->SetEulerAngles({0, 90, 0});
        walker->GetComponent<Animator>()->SetBool("Walking", true);
    }
    Title(scene, "STROLL TOWN", {1, 1, 1});
}

// Gems circle, spin and pulse.
class Orbit : public Component {
  public:
    // In degrees; GemSpin sets a different start for each gem.
    float angle = 0;
    void Update() override {
        // 60 degrees a second makes a full circle in 6 s, so the default 3 s clip shows half of
        // one.
        angle += 60 * Time::deltaTime;
        float r = angle * 3.14159265f / 180;
        // An ellipse around (0, 1.5), the place of the core and the height of the camera.
        transform()->SetLocalPosition({1.05f * std::cos(r), 1.5f + 1.25f * std::sin(r), 0});
        transform()->SetLocalEulerAngles({20, angle * 3, 0});
        // Four pulses per circle, between 1.85 and 2.55. Gems 45 degrees apart are 180 degrees
        // apart in the pulse, so one swells while its neighbours shrink.
        float s = 2.2f + 0.35f * std::sin(r * 4);
        transform()->SetLocalScale({s, s, s});
    }
};

void GemSpin(Scene& scene) {
    MakeCamera(scene, {0, 1.5f, -5.2f}, {0, 0, 0}, {0.22f, 0.16f, 0.38f});
    static const Color colors[] = {
        {0.3f, 0.75f, 1}, {0.95f, 0.3f, 0.55f}, {0.4f, 0.95f, 0.5f}, {1, 0.8f, 0.25f}};
    // Eight gems at 45 degrees close the ring, and gems i and i + 4, which share a colour, sit
    // opposite each other. The zero position given here is replaced by Orbit's first update.
    for (int i = 0; i < 8; ++i) {
        GameObject* gem = Shape(scene, "Gem", "Gem", {0, 0, 0}, {2.2f, 2.2f, 2.2f}, colors[i % 4]);
        gem->AddComponent<Orbit>()->angle = 45.0f * i;
    }
    Shape(scene, "Core", "Sphere", {0, 1.5f, 0}, {0.8f, 0.8f, 0.8f}, {1, 0.9f, 0.5f});
    Title(scene, "GEM SPIN", {1, 0.85f, 1});
}

// The sound track: the game's own synthesised sounds laid out on a timeline.
AudioClip Soundtrack(const std::string& game, float seconds) {
    const int rate = ToneSynth::SAMPLE_RATE;
    // Mixed in floats, so that overlapping sounds can add up past full scale and are limited only
    // once, at the end.
    std::vector<float> mix(size_t(seconds * rate), 0.0f);
    // Adds a clip into the mix from the given second on. Only the first channel of each frame is
    // taken, and whatever would run past the end of the mix is cut off. No resampling takes place,
    // so clips must have the synthesiser's own rate.
    auto put = [&](const AudioClip& clip, float at, float gain) {
        auto s = clip.Samples();
        int ch = clip.Channels();
        size_t start = size_t(at * rate);
        for (size_t i = 0; i * ch < s.size() && start + i < mix.size(); ++i)
            mix[start + i] += gain * s[i * ch] / 32768.0f;
    };
    if (game == "PopPile") {
        for (float t = 0; t < seconds; t += 0.25f)
            put(ToneSynth::Pop(), t, 0.7f);
        // Coins fall on the half seconds: 0.5, 1.5 and 2.5 in a 3 s clip.
        for (float t = 0; t < seconds; t += 1.0f)
            put(ToneSynth::Coin(), t + 0.5f, 0.5f);
    } else if (game == "StrollTown") {
        static const float notes[] = {523.3f, 659.3f, 784.0f, 659.3f, 587.3f, 698.5f, 880.0f, 698.5f};
        // Each time is computed from the index, so no rounding error builds up. In 3 s the notes 0
        // to 7 fit, one pass through the table, as 8 * 0.375 is no longer below 3.
        for (int i = 0; i * 0.375f < seconds; ++i)
            put(ToneSynth::Tone(notes[i % 8], 0.3f, 0.35f, "note"), i * 0.375f, 1);
        for (float t = 0; t < seconds; t += 0.5f)
            put(ToneSynth::Tone(140, 0.05f, 0.5f, "step"), t, 1);
    } else {
        // This branch is GemSpin's, since main has refused unknown names by now.
        for (float t = 0; t < seconds; t += 1.0f)
            put(ToneSynth::Chime(), t, 0.6f);
        put(ToneSynth::Whoosh(), 0.0f, 0.4f);
    }
    std::vector<int16_t> pcm(mix.size());
    // The clamp has to come before the conversion: a mixed value of 1.3 becomes 32767, where the
    // scaled 42597 would not fit in 16 bits.
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767));
    return AudioClip::FromSamples(std::move(pcm), 1, rate, game);
}

// Returns the exit code 2, so that main can report and leave in one statement; failures while
// recording return 1.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "kernelworks_cliprec: %s\nusage: kernelworks_cliprec --game PopPile|StrollTown|GemSpin "
                 "--frames FILE --wav FILE [--size WxH] [--fps N] [--seconds S]\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string game, framesFile, wavFile;
    int width = 270, height = 480, fps = 24;
    float seconds = 3;
    // Options come in pairs of name and value, and a repeated option overrides the earlier one. A
    // --size that does not parse as WxH falls through to the last branch and is reported as bad.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
        std::string v = argv[++i];
        if (a == "--game")
            game = v;
        else if (a == "--frames")
            framesFile = v;
        else if (a == "--wav")
            wavFile = v;
        else if (a == "--size" && std::sscanf(v.c_str(), "%dx%d", &width, &height) == 2) {
        } else if (a == "--fps")
            fps = std::atoi(v.c_str());
        else if (a == "--seconds")
            seconds = std::strtof(v.c_str(), nullptr);
        else
            return Usage(("unknown or bad option " + a + " " + v).c_str());
    }
    const std::map<std::string, std::function<void(Scene&)>> games = {
        {"PopPile", PopPile}, {"StrollTown", StrollTown}, {"GemSpin", GemSpin}};
    // Checked before any window is opened; it also keeps games.at below from throwing.
    if (!games.count(game)) return Usage("--game must be PopPile, StrollTown or GemSpin");
    if (framesFile.empty() || wavFile.empty()) return Usage("--frames and --wav are needed");
    // Text that is no number gives fps 0 and is refused here. The test on seconds is written as
    // "not in range" so that NaN, for which each comparison is false, is refused too.
    if (width < 16 || height < 16 || width > 2048 || height > 2048 || fps < 1 || fps > 60 ||
        !(seconds > 0 && seconds <= 30))
        return Usage("size, fps or seconds out of range");

    SdlWindow::Config config;
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.highDpi = false;
    std::string error;
    auto window = SdlWindow::Create(config, error);
    // The renderer is tried only once there is a window, and both write their reason into the same
    // string.
    auto renderer = window ? GlRenderer::Create(error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "kernelworks_cliprec: no GL: %s\n", error.c_str());
        return 1;
    }
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterUITypes();
    RegisterAnimTypes();
    // The scenes and subsystems go, whatever way the recording ends, while the renderer still exists.
    struct Teardown {
        // Locals are destroyed in reverse order, so this one must stay declared after the window
        // and the renderer for Reset to run before they go.
        ~Teardown() { Engine::Get().Reset(); }
    } teardown;
    RenderSystem::Instance().SetRenderer(renderer.get());
    UISystem::Instance().SetRenderer(renderer.get()); // the UI draws itself into every frame from here
    Camera::SetScreenSize(width, height);
    Canvas::SetScreenSize(float(width), float(height));
    // A fixed seed, so the pieces start from the same random positions in each recording.
    Random::InitState(7);

    std::FILE* out = std::fopen(framesFile.c_str(), "wb");
    if (!out) return Usage(("cannot write " + framesFile).c_str());
    games.at(game)(*SceneManager::GetActiveScene());
    FrameLoop& loop = Engine::Get().Loop(); // physics and tweens step themselves in it
    Image img;
    bool ok = true;
    // Runs once per RunFrame and appends one frame: 270 x 480 x 4 = 518400 bytes at the default
    // size. The picture must be rendered before its pixels are read. Once ok is false it stays so,
    // and nothing more is written.
    loop.Add(FramePhase::Render, [&](float) {
        RenderSystem::Instance().Render(width, height);
        ok = ok && renderer->ReadPixels(img) &&
             std::fwrite(img.rgba.data(), 1, img.rgba.size(), out) == img.rgba.size();
    });
    // 3 s at 24 fps give 72 frames. The fixed step of 1 / fps below ties game time to the frame
    // count, however long a frame takes to draw.
    int frames = int(std::lround(seconds * fps));
    for (int i = 0; i < frames && ok; ++i)
        loop.RunFrame(1.0f / float(fps));
    // fclose comes first in the expression so that the file is closed even after a failure, and so
    // that an error in writing out its buffer counts.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "kernelworks_cliprec: writing %s failed\n", framesFile.c_str());
        return 1;
    }
    // The sound has the length asked for, while the picture is rounded to whole frames, so the two
    // can differ by up to half a frame.
    if (!Soundtrack(game, seconds).SaveWav(wavFile, error)) {
        std::fprintf(stderr, "kernelworks_cliprec: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "kernelworks_cliprec: %s: %d frames of %d x %d\n", game.c_str(), frames, width,
                 height);
    return 0;
}
