// The browser build has no FFmpeg: a clip is turned into pictures when the page is built
// (scripts/build-web.sh), and this reads them. "Video/PopPile.mp4" is the folder "Video/PopPile.frames/":
// clip.json ({"width", "height", "fps", "frames"}), frame_000.png onwards and, when the clip has sound,
// sound.s16 (16-bit stereo at 44.1 kHz).
#include "platform/video/VideoDecoder.h"

#include "platform/render/PngReader.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kw {

namespace {
constexpr int MAX_SIDE = 4096;
// Picture names are padded to three digits but may grow longer: index 7 gives frame_007.png and
// index 1200 gives frame_1200.png, so a clip near this cap still fits the 32-byte name buffer in
// NextFrame.
constexpr int MAX_FRAMES = 24 * 600;
constexpr int OUT_RATE = 44100;
} // namespace

// Holds what Open read from clip.json plus the index of the next picture. No file stays open
// between calls, which is why Rewind only has to reset that index.
struct VideoDecoder::Impl {
    std::string file;
    std::filesystem::path folder;
    int width = 0, height = 0, frames = 0;
    double fps = 0;
    bool hasAudio = false;
    int next = 0;

    std::string Fail(const std::string& what) const { return "video " + file + ": " + what; }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

// The clip file itself is not opened, only the .frames folder beside it. On failure the result is
// null with error filled; on success the size, rate and count are within the ranges checked here,
// and the getters return them unchecked.
std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& file, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->folder = std::filesystem::path(file).replace_extension(".frames");
    std::ifstream in(impl->folder / "clip.json");
    if (!in) {
        error = impl->Fail("missing (no pictures made for it at build time)");
        return nullptr;
    }
    // A parse error, an absent key (at throws) and a value of the wrong type (get throws) all end
    // in the one catch.
    try {
        auto j = nlohmann::json::parse(in);
        impl->width = j.at("width").get<int>();
        impl->height = j.at("height").get<int>();
        impl->fps = j.at("fps").get<double>();
        impl->frames = j.at("frames").get<int>();
    } catch (const std::exception& e) {
        error = impl->Fail(std::string("its picture list is damaged: ") + e.what());
        return nullptr;
    }
    if (impl->width <= 0 || impl->height <= 0 || impl->width > MAX_SIDE || impl->height > MAX_SIDE) {
        error = impl->Fail("picture size is not between 1 and 4096");
        return nullptr;
    }
    // Written as a negated range so that a NaN rate would be refused too.
    if (!(impl->fps > 0 && impl->fps <= 240) || impl->frames <= 0 || impl->frames > MAX_FRAMES) {
        error = impl->Fail("frame rate or frame count out of range");
        return nullptr;
    }
    std::error_code ec;
    // The error_code form does not throw: if the file cannot be examined, the clip simply counts
    // as having no sound.
    impl->hasAudio = std::filesystem::is_regular_file(impl->folder / "sound.s16", ec);
    return std::make_unique<VideoDecoder>(std::move(impl));
}

int VideoDecoder::Width() const {
    return _impl->width;
}
int VideoDecoder::Height() const {
    return _impl->height;
}
double VideoDecoder::FrameRate() const {
    return _impl->fps;
}
bool VideoDecoder::HasAudio() const {
    return _impl->hasAudio;
}

// False with error left empty means the end of the clip, false with error filled means a picture
// could not be read; FrameStream::Take loops only on the first. The index moves on after a
// successful read, so a failed picture is tried again by the next call.
bool VideoDecoder::NextFrame(Image& out, std::string& error) {
    Impl& d = *_impl;
    if (d.next >= d.frames) return false;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%03d.png", d.next);
    if (!PngReader::Read((d.folder / name).string(), out, error)) return false;
    ++d.next;
    return true;
}

bool VideoDecoder::Rewind(std::string&) {
    _impl->next = 0;
    return true;
}

int VideoDecoder::CountFrames(std::string&) {
    return _impl->frames;
}

// A clip without sound is a success that leaves out empty.
bool VideoDecoder::DecodeAudio(AudioClip& out, std::string& error) {
    out = AudioClip();
    if (!_impl->hasAudio) return true;
    std::ifstream in(_impl->folder / "sound.s16", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators do not set the stream's flags, so this catches a file that failed to
    // open.
    if (!in.eof() && in.fail()) {
        error = _impl->Fail("its sound cannot be read");
        return false;
    }
    // Only whole stereo pairs of 4 bytes are kept: 10 bytes give 10 / 4 * 2 = 4 samples, 8 bytes
    // are copied and the last 2 dropped. The bytes are taken in the machine's own order.
    std::vector<std::int16_t> samples(bytes.size() / 4 * 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    out = AudioClip::FromSamples(std::move(samples), 2, OUT_RATE, _impl->file);
    return true;
}

} // namespace kw
