#pragma once
// Decodes a clip's frames on a thread of its own, a few ahead of the one on screen, so the main thread
// only copies a finished picture. Frames are numbered from 0 across loops; asking for a frame waits until
// it is decoded, which keeps a run tied to game time rather than to how fast the machine decodes.
#include "platform/render/Image.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kw {

class VideoDecoder;

class FrameStream {
  public:
    // framesPerLoop: how many frames one pass of the clip has (the first pass may find fewer: it ends
    // where the file does).
    FrameStream(std::unique_ptr<VideoDecoder> decoder, bool loop);
    ~FrameStream();
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    // Swaps frame `index` (or, once a clip that does not loop has ended, its last frame) into out. False,
    // with error set, when decoding failed; frames before the failure were still delivered.
    bool Take(long long index, Image& out, std::string& error);

  private:
    struct Frame {
        long long index;
        Image image;
    };
    void Run();

    static constexpr size_t AHEAD = 3;
    // Buffers kept for reuse. The main thread hands buffers back; past this many it lets them go rather
    // than grow the list, because growing it is an allocation on the main thread.
    static constexpr size_t SPARE_CAPACITY = 2 * AHEAD + 2;
    static std::vector<Image> MakeSpare();
    void Recycle(Image&& image);
    std::unique_ptr<VideoDecoder> _decoder;
    bool _loop;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Frame> _ready;
    std::vector<Image> _spare; // buffers handed back, reused so steady play does not allocate
    long long _wanted = 0;     // the consumer has asked for this frame
    bool _ended = false, _stop = false;
    std::string _error;
    std::thread _thread; // last: it starts once everything above exists
};

} // namespace kw
