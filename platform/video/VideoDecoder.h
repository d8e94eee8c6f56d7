#pragma once
// Reads a video file's picture frames one after another as RGBA images, and its whole sound track as an
// audio clip. FFmpeg stays behind this class.
#include "platform/audio/AudioClip.h"
#include "platform/render/Image.h"

#include <memory>
#include <string>

namespace kw {

class VideoDecoder {
  public:
    // Nothing, and error naming the file and what is wrong, when the file cannot be read or has no video.
    static std::unique_ptr<VideoDecoder> Open(const std::string& file, std::string& error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Width() const;
    int Height() const;
    double FrameRate() const; // frames per second, as the stream declares it
    bool HasAudio() const;

    // The next frame into out (its buffer is reused). False at the end, with error empty, or on a decode
    // failure, with error set.
    bool NextFrame(Image& out, std::string& error);
    // Back to the first frame.
    bool Rewind(std::string& error);
    // Counts the picture frames by reading the packets without decoding them (fast).
    int CountFrames(std::string& error);
    // The whole sound track as 16-bit stereo at 44.1 kHz; an empty clip when there is none.
    bool DecodeAudio(AudioClip& out, std::string& error);

    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> _impl;
};

} // namespace kw
