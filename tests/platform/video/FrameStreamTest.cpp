// The clip's frames are handed from the decoding thread to the main thread in buffers that go round; the
// main thread's side of that hand-over must never allocate, however the two threads' timing falls.
#include "platform/video/FrameStream.h"
#include "platform/engine/Engine.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoDecoder.h"

#include "support/AllocationCount.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

TEST(FrameStream, TheMainThreadTakesFramesWithoutAllocatingEvenAfterAJump) {
    Engine::Get().Reset();
    std::string error;
    auto clip = VideoClip::Load("Video/PopPile", error);
    ASSERT_NE(clip, nullptr) << error;
    auto decoder = VideoDecoder::Open(clip->file(), error);
    ASSERT_NE(decoder, nullptr) << error;
    FrameStream stream(std::move(decoder), /*loop=*/true);
    Image out;
    // Warm: the buffers that steady play needs exist.
    for (long long i = 0; i < 30; ++i)
        ASSERT_TRUE(stream.Take(i, out, error)) << error;

    // A late frame (a slow machine, a busy decoder) makes many frames come back at once; so does a decoder
    // that ran ahead with buffers of its own.
    const unsigned long long before = test::AllocationsOnThisThread();
    bool ok = stream.Take(30 + 60, out, error);
    for (long long i = 91; ok && i < 160; ++i)
        ok = stream.Take(i, out, error);
    const unsigned long long made = test::AllocationsOnThisThread() - before;
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(out.width, clip->width());
}

} // namespace
