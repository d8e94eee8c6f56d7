#pragma once
// A short clip among the resources ("Video/PopPile" is assets/Resources/Video/PopPile.mp4): its size,
// frame rate and frame count, and its sound, read once and shared by every player that loads it.
#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>

namespace kw {

class VideoClip {
  public:
    // The clip, checked by decoding its first frame; nothing, and error naming the file and what is
    // wrong, when it is missing or damaged. Loaded once per process.
    static std::shared_ptr<const VideoClip> Load(const std::string& resourcePath, std::string& error);
    static std::string FileFor(const std::string& resourcePath);
    static void ClearCache();

    const std::string& resourcePath() const { return _resourcePath; }
    const std::string& file() const { return _file; }
    int width() const { return _width; }
    int height() const { return _height; }
    double frameRate() const { return _frameRate; }
    int frameCount() const { return _frameCount; }
    double length() const { return _frameCount / _frameRate; }
    const AudioClip& audio() const { return _audio; }

  private:
    std::string _resourcePath, _file;
    int _width = 0, _height = 0, _frameCount = 0;
    double _frameRate = 30;
    AudioClip _audio;
};

} // namespace kw
