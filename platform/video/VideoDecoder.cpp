/*
 * Reads a video file through FFmpeg, giving pictures as RGBA and the sound as 16-bit stereo. Open
 * sets up the file and its decoders in Impl, and the other methods work on that shared state.
 * Pictures, sound and frame counting all move the same read position, so a full pass over the file
 * ends with Rewind. They also reuse one packet and one frame, so a decoder must be used by one
 * thread at a time.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <mutex>
#include <vector>

namespace kw {

namespace {
std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}
constexpr int MAX_SIDE = 4096;
constexpr int OUT_RATE = 44100;
} // namespace

struct VideoDecoder::Impl {
    std::string file;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1, audioStream = -1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    bool drained = false; // the decoder has been told the file ended

    // Also runs for a half-opened file, when Open returns early; these FFmpeg calls all accept
    // members that are still null.
    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
    // Gives messages such as "a.mp4: missing (No such file or directory)"; with code 0 the part in
    // parentheses is left out.
    std::string Fail(const std::string& what, int code = 0) const {
        return file + ": " + what + (code ? " (" + AvError(code) + ")" : std::string());
    }
    AVCodecContext* OpenCodec(int stream, std::string& error) {
        const AVCodecParameters* par = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) {
            error = Fail(std::string("no decoder for ") + avcodec_get_name(par->codec_id));
            return nullptr;
        }
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        int rc = avcodec_parameters_to_context(ctx, par);
        if (rc >= 0) {
            ctx->thread_count = 1; // the player already decodes on its own thread
            rc = avcodec_open2(ctx, codec, nullptr);
        }
        if (rc < 0) {
            // This call also sets ctx to null, so the return below hands the caller null along
            // with the error.
            avcodec_free_context(&ctx);
            error = Fail("cannot open its decoder", rc);
        }
        return ctx;
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& file, std::string& error) {
    // FFmpeg would print its own lines to standard error; every failure is reported through our log
    // instead, naming the file.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    if (!impl->packet || !impl->frame) {
        error = impl->Fail("out of memory");
        return nullptr;
    }
    int rc = avformat_open_input(&impl->format, file.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = impl->Fail(rc == AVERROR(ENOENT) ? "missing" : "not a video file this program can read", rc);
        return nullptr;
    }
    if ((rc = avformat_find_stream_info(impl->format, nullptr)) < 0) {
        error = impl->Fail("damaged: its streams cannot be read", rc);
        return nullptr;
    }
    impl->videoStream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->videoStream < 0) {
        error = impl->Fail("has no picture stream");
        return nullptr;
    }
    if (!(impl->video = impl->OpenCodec(impl->videoStream, error))) return nullptr;
    // The limit bounds the memory of one picture: 4096 x 4096 x 4 bytes is 64 MiB.
    if (impl->video->width <= 0 || impl->video->height <= 0 || impl->video->width > MAX_SIDE ||
        impl->video->height > MAX_SIDE) {
        error = impl->Fail("picture size " + std::to_string(impl->video->width) + " x " +
                           std::to_string(impl->video->height) + " is not between 1 and 4096");
        return nullptr;
    }
    // Sound is optional: without such a stream, audio stays null and the clip is silent. A sound
    // stream that is there but cannot be opened fails the whole file.
    impl->audioStream = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (impl->audioStream >= 0) {
        std::string audioError;
        impl->audio = impl->OpenCodec(impl->audioStream, audioError);
        if (!impl->audio) {
            error = audioError;
            return nullptr;
        }
    }
    return std::make_unique<VideoDecoder>(std::move(impl));
}

int VideoDecoder::Width() const {
    return _impl->video->width;
}
int VideoDecoder::Height() const {
    return _impl->video->height;
}
bool VideoDecoder::HasAudio() const {
    return _impl->audio != nullptr;
}

// Prefers the average rate and falls back to the stream's base rate. For example, 30000/1001 gives
// about 29.97. A result of zero or above 240 becomes 30, so callers can divide by it.
double VideoDecoder::FrameRate() const {
    AVStream* s = _impl->format->streams[_impl->videoStream];
    AVRational r = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
    double fps = r.den > 0 ? av_q2d(r) : 0;
    return fps > 0 && fps <= 240 ? fps : 30.0;
}

// False with an empty error means the end of the pictures; false with a message means a failure.
// Callers rely on that difference, so error is cleared first. The decoder is asked for a picture
// before it is fed, and it gets another packet only when it says it needs one.
bool VideoDecoder::NextFrame(Image& out, std::string& error) {
    Impl& d = *_impl;
    error.clear();
    for (;;) {
        int rc = avcodec_receive_frame(d.video, d.frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) {
            error = d.Fail("damaged picture data", rc);
            return false;
        }
        // The decoder wants more input: the next packet of the picture stream, or the end.
        for (;;) {
            rc = av_read_frame(d.format, d.packet);
            if (rc < 0) {
                if (rc != AVERROR_EOF) {
                    error = d.Fail("damaged: reading stopped", rc);
                    return false;
                }
                // The decoder may still hold pictures it has delayed or reordered. The null packet
                // tells it to let them out, and drained makes sure that it is sent only once per
                // pass.
                if (!d.drained) {
                    avcodec_send_packet(d.video, nullptr);
                    d.drained = true;
                }
                break;
            }
            // Noted before the unref, which resets the packet's fields, stream index included.
            // Packets of other streams are dropped here, and the inner loop reads on until it
            // finds one for the picture.
            bool mine = d.packet->stream_index == d.videoStream;
            if (mine) rc = avcodec_send_packet(d.video, d.packet);
            av_packet_unref(d.packet);
            if (mine) {
                if (rc < 0 && rc != AVERROR(EAGAIN)) {
                    error = d.Fail("damaged picture data", rc);
                    return false;
                }
                break;
            }
        }
    }
    int w = d.frame->width, h = d.frame->height;
    if (w != d.video->width || h != d.video->height) {
        av_frame_unref(d.frame);
        error = d.Fail("the picture size changes mid-stream");
        return false;
    }
    // Keeps the same converter while size and format stay the same, and replaces it when they
    // change. Input and output sizes are equal, so only the pixel format is converted.
    d.scaler = sws_getCachedContext(d.scaler, w, h, AVPixelFormat(d.frame->format), w, h, AV_PIX_FMT_RGBA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) {
        av_frame_unref(d.frame);
        error = d.Fail("its pixel format cannot be converted");
        return false;
    }
    out.width = w;
    out.height = h;
    // A buffer that was used before keeps its capacity, so playing on at one size need not
    // allocate. A 640 x 360 picture takes 921,600 bytes, in rows of 2,560.
    out.rgba.resize(size_t(w) * size_t(h) * 4);
    uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int stride[4] = {w * 4, 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, h, dst, stride);
    av_frame_unref(d.frame);
    return true;
}

bool VideoDecoder::Rewind(std::string& error) {
    Impl& d = *_impl;
    int rc = av_seek_frame(d.format, d.videoStream, 0, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        error = d.Fail("cannot go back to the start", rc);
        return false;
    }
    // Needed after a seek: it drops pictures from the old position and takes the decoder out of
    // its end-of-file state. Without it, a drained decoder would go on reporting the end.
    avcodec_flush_buffers(d.video);
    d.drained = false;
    return true;
}

// Counts picture packets without decoding them, which is quick but can differ from the number of
// pictures that decode. It counts from the current position, so call it on a file just opened or
// rewound. It returns -1 when reading or going back fails.
int VideoDecoder::CountFrames(std::string& error) {
    Impl& d = *_impl;
    int n = 0, rc;
    while ((rc = av_read_frame(d.format, d.packet)) >= 0) {
        if (d.packet->stream_index == d.videoStream) ++n;
        av_packet_unref(d.packet);
    }
    if (rc != AVERROR_EOF) {
        error = d.Fail("damaged: reading stopped", rc);
        return -1;
    }
    return Rewind(error) ? n : -1;
}

// Decodes the whole sound track in one pass from the current position, so the file must be at its
// start. A file without sound succeeds with an empty clip; on failure, out is left empty too.
bool VideoDecoder::DecodeAudio(AudioClip& out, std::string& error) {
    Impl& d = *_impl;
    out = AudioClip();
    if (!d.audio) return true;
    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int rc = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, OUT_RATE, &d.audio->ch_layout,
                                 d.audio->sample_fmt, d.audio->sample_rate, 0, nullptr);
    if (rc < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        error = d.Fail("its sound cannot be converted", rc);
        return false;
    }
    std::vector<int16_t> samples;
    // Room is an upper bound per channel, so the vector grows by twice that for stereo and is then
    // cut to what really came out. With room 1056 and 1024 converted, it grows by 2112 values and
    // ends 2048 longer. A failed conversion adds nothing.
    auto convert = [&](const uint8_t** in, int count) {
        int room = swr_get_out_samples(swr, count);
        if (room <= 0) return;
        size_t at = samples.size();
        samples.resize(at + size_t(room) * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(samples.data() + at);
        int got = swr_convert(swr, &dst, room, in, count);
        samples.resize(at + size_t(std::max(got, 0)) * 2);
    };
    bool ok = true;
    while (ok && (rc = av_read_frame(d.format, d.packet)) >= 0) {
        // A packet the decoder refuses is skipped rather than failing the clip. All the frames of
        // one packet are taken before the next is sent, so the decoder has space for it.
        if (d.packet->stream_index == d.audioStream && avcodec_send_packet(d.audio, d.packet) >= 0)
            while (avcodec_receive_frame(d.audio, d.frame) == 0) {
                convert(const_cast<const uint8_t**>(d.frame->extended_data), d.frame->nb_samples);
                av_frame_unref(d.frame);
            }
        av_packet_unref(d.packet);
        // Bounded: a few minutes of sound at the most for a clip on a button.
        if (samples.size() > size_t(OUT_RATE) * 2 * 600) {
            error = d.Fail("its sound is longer than ten minutes");
            ok = false;
        }
    }
    if (ok && rc != AVERROR_EOF) {
        error = d.Fail("damaged: reading its sound stopped", rc);
        ok = false;
    }
    if (ok) {
        // Two stages can still hold sound at the end: the decoder, emptied by the null packet, and
        // then the resampler, emptied by converting no input. Leaving out either could cut off the
        // tail.
        avcodec_send_packet(d.audio, nullptr);
        while (avcodec_receive_frame(d.audio, d.frame) == 0) {
            convert(const_cast<const uint8_t**>(d.frame->extended_data), d.frame->nb_samples);
            av_frame_unref(d.frame);
        }
        convert(nullptr, 0);
    }
    swr_free(&swr);
    // Takes the sound decoder out of its end-of-file state, since Rewind flushes only the picture
    // decoder.
    avcodec_flush_buffers(d.audio);
    if (!ok || !Rewind(error)) return false;
    if (!samples.empty()) out = AudioClip::FromSamples(std::move(samples), 2, OUT_RATE, d.file);
    return true;
}

} // namespace kw
