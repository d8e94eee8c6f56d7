#include "platform/video/VideoPlayer.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/IRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/RawImage.h"
#include "platform/video/FrameStream.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoDecoder.h"

#include <cmath>

namespace kw {

namespace {
constexpr const char* TAG = "VideoPlayer";
}

// Constructor and destructor are defined here because the header only declares FrameStream, and a
// unique_ptr needs the full type to destroy it.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() {
    ReleaseTexture();
}

UI::RawImage* VideoPlayer::Target() const {
    if (UI::RawImage* r = targetRawImage.Get()) return r;
    return gameObject() ? gameObject()->GetComponent<UI::RawImage>() : nullptr;
}

// Shown again, a player that starts on its own starts again (a panel that was hidden and comes back).
void VideoPlayer::OnEnable() {
    if (playOnAwake && !clip.empty()) Play();
}

void VideoPlayer::SetClip(const std::string& resourcePath) {
    Stop();
    clip = resourcePath;
    _clip.reset();
    _failed = false;
}

bool VideoPlayer::Play() {
    if (_playing) return true;
    if (_paused) {
        _paused = false;
        _playing = true;
        StartSound(_time);
        return true;
    }
    if (!_clip || _clip->resourcePath() != clip) {
        std::string error;
        _clip = clip.empty() ? nullptr : VideoClip::Load(clip, error);
        if (!_clip) {
            // Reported once per clip: a button that retries each time it is shown should not flood the log.
            if (!_failed) Log::Error(TAG, clip.empty() ? "no clip set" : error + "; nothing plays", Path());
            _failed = true;
            return false;
        }
    }
    // With nothing to show the frames on (a headless run), the clock runs and nothing is decoded.
    if (RenderSystem::Instance().renderer() && !OpenStream()) return false;
    _time = 0;
    _shown = -1;
    _playing = true;
    ShowFrame(0);
    StartSound(0);
    return true;
}

void VideoPlayer::Pause() {
    if (!_playing) return;
    _playing = false;
    _paused = true;
    _sound.Stop();
}

void VideoPlayer::Stop() {
    _playing = _paused = false;
    _sound.Stop();
    _stream.reset();
    _time = 0;
    _shown = -1;
    if (UI::RawImage* target = Target()) target->liveTexture = {};
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnDestroy() {
    Stop();
    ReleaseTexture();
}

void VideoPlayer::StartSound(double at) {
    _sound.Stop();
    const AudioClip& audio = _clip ? _clip->audio() : AudioClip();
    if (!audio.IsValid()) return;
    _sound.SetVolume(volume);
    _sound.SetMute(muted);
    _sound.SetLoop(false); // each loop of the picture restarts it, so the two stay together
    // With a 2 s clip resumed at 5.5 s the offset is 1.5 s; at 44100 Hz that is sample frame
    // 66150, and in stereo the cut starts at sample 132300.
    double offset = std::fmod(at, _clip->length());
    int from = int(offset * audio.Frequency());
    if (from <= 0) {
        _sound.Play(audio);
        return;
    }
    // The sound track can be shorter than the picture; the rest of this pass is then silent.
    if (from >= audio.SampleFrames()) return;
    auto rest = audio.Samples().subspan(size_t(from) * size_t(audio.Channels()));
    _sound.Play(AudioClip::FromSamples({rest.begin(), rest.end()}, audio.Channels(), audio.Frequency(),
                                       audio.Name()));
}

void VideoPlayer::Update() {
    if (!_playing || !_clip) return;
    double before = _time;
    _time += double(Time::deltaTime);
    double length = _clip->length();
    if (!isLooping && _time >= length) {
        ShowFrame(_clip->frameCount() - 1);
        _playing = false;
        _sound.Stop();
        return;
    }
    // A step from 1.99 to 2.01 in a 2 s clip changes the quotient's floor from 0 to 1, so a new
    // loop has begun.
    if (std::floor(_time / length) != std::floor(before / length)) StartSound(0);
    ShowFrame((long long)(std::floor(_time * _clip->frameRate())));
}

bool VideoPlayer::OpenStream() {
    std::string error;
    auto decoder = VideoDecoder::Open(_clip->file(), error);
    if (!decoder) {
        Log::Error(TAG, error + "; nothing plays", Path());
        return false;
    }
    _stream = std::make_unique<FrameStream>(std::move(decoder), isLooping);
    return true;
}

void VideoPlayer::ShowFrame(long long index) {
    if (index == _shown) return;
    IRenderer* renderer = RenderSystem::Instance().renderer();
    if (!renderer && !_stream) {
        // Nobody sees the picture: only its number moves on, as it would on screen.
        _shown = index;
        return;
    }
    // A renderer came after the start: decoding starts now, from the frame the clock has reached.
    if (!_stream && !OpenStream()) {
        _playing = false;
        _sound.Stop();
        return;
    }
    std::string error;
    if (!_stream->Take(index, _image, error)) {
        Log::Error(TAG, error + "; the clip stops", Path());
        _playing = false;
        _sound.Stop();
        _stream.reset();
        return;
    }
    _shown = index;
    if (renderer != _textureOwner) {
        ReleaseTexture();
        _textureOwner = renderer;
    }
    if (!renderer || _image.IsEmpty()) return;
    if (!_texture || !renderer->UpdateTexture(_texture, _image.width, _image.height, _image.rgba.data()))
        _texture = renderer->CreateTexture(_image.width, _image.height, _image.rgba.data());
    if (UI::RawImage* target = Target()) target->liveTexture = _texture;
}

void VideoPlayer::ReleaseTexture() {
    // A handle belongs to the renderer that made it. If another renderer is current, the handle is
    // just dropped and the old owner is compared but not called.
    if (_texture && _textureOwner && RenderSystem::Instance().renderer() == _textureOwner)
        _textureOwner->DestroyTexture(_texture);
    _texture = {};
    _textureOwner = nullptr;
}

} // namespace kw
