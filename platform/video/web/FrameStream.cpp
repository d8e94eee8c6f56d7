// A page without threads decodes each picture on the main thread when it is asked for; the pictures made
// at build time are small, so this costs a fraction of a millisecond a frame.
#include "platform/video/FrameStream.h"

#include "platform/video/VideoDecoder.h"

namespace kw {

FrameStream::FrameStream(std::unique_ptr<VideoDecoder> decoder, bool loop)
    : _decoder(std::move(decoder)), _loop(loop) {}

FrameStream::~FrameStream() = default;

void FrameStream::Run() {}

bool FrameStream::Take(long long index, Image& out, std::string& error) {
    // _wanted is the next frame index the decoder will give; _ready keeps the last one decoded.
    while (!_ended && _wanted <= index) {
        Image buffer;
        if (!_ready.empty()) buffer = std::move(_ready.front().image), _ready.clear();
        std::string err;
        bool got = _decoder->NextFrame(buffer, err);
        if (!got && err.empty() && _loop && _wanted > 0) {
            if (_decoder->Rewind(err)) got = _decoder->NextFrame(buffer, err);
        }
        if (!got) {
            _ended = true;
            _error = err;
            break;
        }
        _ready.push_back({_wanted++, std::move(buffer)});
    }
    if (!_ready.empty() && _ready.front().index <= index) {
        out = _ready.front().image;
        return true;
    }
    if (!_error.empty()) {
        error = _error;
        return false;
    }
    return true; // ended: out keeps the last frame
}

} // namespace kw
