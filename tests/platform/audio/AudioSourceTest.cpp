/*
 * Exercises a source's main voice and its one-shots against a backend that records each play
 * request and keeps its own clock. No real time passes: a voice ends when Update has moved that
 * clock past the clip's length. The tests therefore act on the source, advance the backend, and
 * read the outcome from the recorded plays and voice volumes. The last test covers sources that
 * are given no backend and use the installed one.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/Audio.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/ToneSynth.h"

#include <gtest/gtest.h>

using namespace kw;

namespace {

// A source on its own recording backend, with a one-second clip.
class AudioSourceTest : public ::testing::Test {
  protected:
    // Must be declared before the source. Members are destroyed in reverse order, so the source
    // can still stop its voices on a living backend.
    NullAudioBackend backend;
    AudioSource source{&backend};
    AudioClip second = ToneSynth::Tone(440, 1.0f, 0.5f, "second");
};

} // namespace

TEST_F(AudioSourceTest, PlayRunsForTheClipLengthAndRestarts) {
    source.SetVolume(0.5f);
    source.SetPitch(2.0f);
    source.Play(second);
    ASSERT_EQ(backend.Plays().size(), 1u);
    const auto& p = backend.Plays()[0];
    EXPECT_EQ(p.clip, "second");
    EXPECT_FLOAT_EQ(p.volume, 0.5f);
    EXPECT_FLOAT_EQ(p.pitch, 2.0f);
    EXPECT_FALSE(p.loop);
    EXPECT_TRUE(source.IsPlaying());

    // At pitch 2 the one-second clip lasts 0.5 s. After 0.4 s it is still running, and at 0.91 s
    // in total it is over.
    backend.Update(0.4);
    EXPECT_TRUE(source.IsPlaying());
    backend.Update(0.51); // twice as fast: half a second
    EXPECT_FALSE(source.IsPlaying());

    // Play without an argument reuses the clip handed to the earlier Play call.
    source.Play();
    source.Play(); // restarting replaces the main voice rather than stacking
    EXPECT_EQ(backend.PlayingVoices(), 1);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(backend.PlayingVoices(), 0);
}

TEST_F(AudioSourceTest, OneShotsStackBesideTheMainVoiceAndStopTogether) {
    source.SetClip(second);
    source.SetLoop(true);
    source.SetVolume(0.8f);
    source.Play();
    source.PlayOneShot(ToneSynth::Pop(), 0.5f);
    source.PlayOneShot(ToneSynth::Pop());
    EXPECT_EQ(backend.PlayingVoices(), 3);
    EXPECT_EQ(backend.PlayCount("pop"), 2);
    EXPECT_TRUE(backend.Plays()[0].loop);
    EXPECT_FALSE(backend.Plays()[1].loop) << "one-shots never loop";
    // A one-shot's volume is its own scale times the source's volume: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(backend.Plays()[1].volume, 0.4f);

    backend.Update(100.0); // the pops are long over; the loop goes on
    EXPECT_EQ(backend.PlayingVoices(), 1);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachVoicesAlreadyPlaying) {
    source.SetClip(second);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(second, 0.5f);
    auto mainVoice = backend.Plays()[0].voice;
    auto shot = backend.Plays()[1].voice;

    source.SetVolume(0.6f);
    EXPECT_FLOAT_EQ(backend.VoiceVolume(mainVoice), 0.6f);
    // The shot keeps its scale of 0.5 after it starts, so a new source volume of 0.6 gives 0.3 and
    // not 0.6.
    EXPECT_FLOAT_EQ(backend.VoiceVolume(shot), 0.3f);
    // Muting sends zero to the voices but leaves the stored volume alone, which is how unmuting
    // gets back to 0.3.
    source.SetMute(true);
    EXPECT_FLOAT_EQ(backend.VoiceVolume(mainVoice), 0.0f);
    EXPECT_TRUE(source.IsPlaying()) << "muted still plays, like a muted source";
    source.SetMute(false);
    EXPECT_FLOAT_EQ(backend.VoiceVolume(shot), 0.3f);
    // Volumes above 1 are clamped to 1.
    source.SetVolume(7.0f);
    EXPECT_FLOAT_EQ(source.Volume(), 1.0f);
}

TEST_F(AudioSourceTest, EmptyClipPlaysNothingAndDestroyingASourceStopsIt) {
    source.Play(); // no clip set
    source.PlayOneShot(AudioClip{});
    EXPECT_TRUE(backend.Plays().empty());
    EXPECT_FALSE(source.IsPlaying());
    {
        // The loop would never end by itself, so the voice count can only drop to zero because the
        // destructor stops it at the end of this scope.
        AudioSource temporary(&backend);
        temporary.SetLoop(true);
        temporary.Play(second);
        EXPECT_EQ(backend.PlayingVoices(), 1);
    }
    EXPECT_EQ(backend.PlayingVoices(), 0);
}

TEST(AudioTest, SourcesPlayThroughTheInstalledBackendAndIdleSilentlyWithout) {
    NullAudioBackend backend;
    Audio::SetBackend(&backend);
    AudioSource source;
    source.PlayOneShot(ToneSynth::Coin());
    EXPECT_EQ(backend.PlayCount("coin"), 1);
    // Uninstalling also keeps the global from pointing at this local backend after the test
    // returns. The existing source follows the change, so it looks the backend up when it plays.
    Audio::SetBackend(nullptr);
    EXPECT_NE(&Audio::Backend(), &backend);
    source.PlayOneShot(ToneSynth::Coin()); // goes to the silent default, not the uninstalled one
    EXPECT_EQ(backend.PlayCount("coin"), 1);
}
