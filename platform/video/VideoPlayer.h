#pragma once
// Plays a clip onto a UI raw image, with its sound, looping by default. Frames advance on game time, so a
// headless run shows the same frame at the same moment every time; they are decoded a few ahead on a
// thread of the player's own and uploaded to one texture that is reused. Without a renderer (a headless
// run) nothing is decoded: the clock, the frame number and the sound's loops go on as they would on screen.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/render/Image.h"
#include "platform/render/ResourceHandle.h"

#include <memory>
#include <string>

namespace kw {

class FrameStream;
class IRenderer;
class VideoClip;
namespace UI {
class RawImage;
}

class VideoPlayer : public Component {
  public:
    const char* TypeName() const override { return "VideoPlayer"; }
    std::string clip; // resource path, "Video/PopPile"
    bool isLooping = true;
    bool playOnAwake = true; // and again each time it is enabled
    bool muted = false;
    float volume = 1.0f;
    // Where the frames go; unset: the raw image on this object.
    Ref<UI::RawImage> targetRawImage;

    // Stops, then takes another clip (a resource path); it loads at the next Play.
    void SetClip(const std::string& resourcePath);
    // Starts from the beginning, or goes on from where Pause left off. False, and an error naming the
    // file, when the clip is missing or damaged.
    bool Play();
    void Pause();
    // Back to the start; the raw image shows its own texture again.
    void Stop();

    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _paused; }
    double time() const { return _time; }
    // The frame on screen, counted across loops; -1 before the first.
    long long frame() const { return _shown; }
    const VideoClip* loadedClip() const { return _clip.get(); }
    // The pixels last uploaded (for tests and tools).
    const Image& currentImage() const { return _image; }

    VideoPlayer();
    ~VideoPlayer() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    UI::RawImage* Target() const;
    bool OpenStream();
    void ShowFrame(long long index);
    void StartSound(double at);
    void ReleaseTexture();

    std::shared_ptr<const VideoClip> _clip;
    std::unique_ptr<FrameStream> _stream;
    AudioSource _sound;
    Image _image;
    TextureHandle _texture;
    IRenderer* _textureOwner = nullptr;
    double _time = 0;
    long long _shown = -1;
    bool _playing = false, _paused = false, _failed = false;
};

} // namespace kw
