#include "platform/video/FrameStream.h"

#include "platform/video/VideoDecoder.h"

namespace kw {

FrameStream::FrameStream(std::unique_ptr<VideoDecoder> decoder, bool loop)
    : _decoder(std::move(decoder)), _loop(loop), _spare(MakeSpare()), _thread([this] { Run(); }) {}

std::vector<Image> FrameStream::MakeSpare() {
    std::vector<Image> spare;
    spare.reserve(SPARE_CAPACITY);
    return spare;
}

void FrameStream::Recycle(Image&& image) {
    // Dropping a buffer frees it; only the decoding thread ever makes one.
    if (_spare.size() < SPARE_CAPACITY) _spare.push_back(std::move(image));
}

FrameStream::~FrameStream() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _changed.notify_all();
    _thread.join();
}

void FrameStream::Run() {
    long long next = 0;
    int inThisPass = 0;
    for (;;) {
        Image buffer;
        {
            std::unique_lock lock(_mutex);
            // Decode ahead of what was asked for, but only a few frames.
            _changed.wait(lock, [&] { return _stop || _ready.size() < AHEAD || next <= _wanted; });
            if (_stop) return;
            if (!_spare.empty()) {
                buffer = std::move(_spare.back());
                _spare.pop_back();
            }
        }
        std::string error;
        bool got = _decoder->NextFrame(buffer, error);
        if (!got && error.empty() && _loop && inThisPass > 0) {
            // The end of a pass: start the next one.
            inThisPass = 0;
            if (_decoder->Rewind(error)) got = _decoder->NextFrame(buffer, error);
        }
        std::lock_guard lock(_mutex);
        if (!got) {
            _ended = true;
            _error = error;
            _changed.notify_all();
            return;
        }
        ++inThisPass;
        _ready.push_back({next++, std::move(buffer)});
        _changed.notify_all();
    }
}

bool FrameStream::Take(long long index, Image& out, std::string& error) {
    std::unique_lock lock(_mutex);
    if (index > _wanted) _wanted = index;
    _changed.notify_all();
    _changed.wait(lock, [&] { return _ended || (!_ready.empty() && _ready.back().index >= index); });
    // Drop what is older than the frame asked for; keep the newest one not after it.
    while (_ready.size() > 1 && _ready[1].index <= index) {
        Recycle(std::move(_ready.front().image));
        _ready.pop_front();
    }
    _changed.notify_all();
    if (!_ready.empty() && _ready.front().index <= index) {
        std::swap(out, _ready.front().image);
        Recycle(std::move(_ready.front().image));
        _ready.pop_front();
        return true;
    }
    if (!_error.empty()) {
        error = _error;
        return false;
    }
    return true; // ended: out keeps the last frame
}

} // namespace kw
