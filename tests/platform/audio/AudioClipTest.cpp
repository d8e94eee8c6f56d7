/*
 * Checks clip construction, WAV saving and loading, the synthesized sounds and the library that
 * chooses between the two. The file tests write into a scratch folder and read the result back
 * through the same classes, so a failure can lie on either the saving or the loading side. Errors
 * come back through a string argument, and a failed load gives an empty result. The synthesizer
 * tests measure raw samples instead of comparing against stored recordings, which leaves room to
 * retune a sound within the stated limits.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/audio/ToneSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace kw;
namespace fs = std::filesystem;

namespace {

// A scratch folder per test, removed afterwards.
class AudioFilesTest : public ::testing::Test {
  protected:
    // The test name keeps tests of one run apart, and the process id keeps apart runs that go on
    // at the same time. Without both, one test's TearDown could delete files another is still
    // reading.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              (std::string("kw_audio_") + info->name() + "_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string File(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// Gives the largest distance from zero, or 0 for a clip without samples. Working in int matters
// for the lowest sample: -32768 becomes 32768, which 16 bits cannot hold.
int Peak(const AudioClip& clip) {
    int peak = 0;
    for (auto s : clip.Samples())
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

} // namespace

TEST(AudioClipTest, FromSamplesRejectsBadShapes) {
    struct Case {
        size_t samples;
        int channels, frequency;
        bool valid;
    };
    // No samples at all is still a valid shape, but 101 samples in stereo is not, because the last
    // frame would lack its right channel. Channel counts of 0 and 3 and frequencies of 0 and below
    // are refused too.
    const Case cases[] = {
        {100, 1, 44100, true},  {100, 2, 22050, true},  {0, 1, 44100, true}, {101, 2, 44100, false},
        {100, 0, 44100, false}, {100, 3, 44100, false}, {100, 1, 0, false},  {100, 1, -5, false},
    };
    for (const auto& c : cases) {
        AudioClip clip =
            AudioClip::FromSamples(std::vector<std::int16_t>(c.samples), c.channels, c.frequency, "x");
        EXPECT_EQ(clip.IsValid(), c.valid)
            << c.samples << " samples, " << c.channels << " ch, " << c.frequency;
    }
    // Samples are counted across both channels: 44100 of them in stereo make 22050 frames, which
    // last one second at 22050 Hz.
    AudioClip stereo = AudioClip::FromSamples(std::vector<std::int16_t>(44100), 2, 22050, "s");
    EXPECT_EQ(stereo.SampleFrames(), 22050);
    EXPECT_FLOAT_EQ(stereo.Length(), 1.0f);
}

TEST_F(AudioFilesTest, WavRoundTripsWithoutAnAudioDevice) {
    // Both ends of the 16-bit range are included, so scaling or clamping on the way through the
    // file would show. The eight values make four stereo frames.
    std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 7, 8, -9};
    AudioClip clip = AudioClip::FromSamples(samples, 2, 22050, "blip");
    std::string error;
    ASSERT_TRUE(clip.SaveWav(File("blip.wav"), error)) << error;
    auto loaded = AudioClip::LoadFile(File("blip.wav"), error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Name(), "blip");
    EXPECT_EQ(loaded->Channels(), 2);
    EXPECT_EQ(loaded->Frequency(), 22050);
    EXPECT_TRUE(
        std::equal(samples.begin(), samples.end(), loaded->Samples().begin(), loaded->Samples().end()));
}

TEST_F(AudioFilesTest, LoadErrorsNameTheFile) {
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFile(File("missing.wav"), error));
    EXPECT_NE(error.find("audio clip " + File("missing.wav") + ": file not found"), std::string::npos)
        << error;

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LoadFile opens it.
    std::ofstream(File("junk.wav")) << "this is not a RIFF file";
    EXPECT_FALSE(AudioClip::LoadFile(File("junk.wav"), error));
    EXPECT_NE(error.find("audio clip " + File("junk.wav") + ": cannot decode"), std::string::npos) << error;

    EXPECT_FALSE(AudioClip{}.SaveWav(File("empty.wav"), error));
    EXPECT_NE(error.find("the clip is empty"), std::string::npos);
}

TEST(ToneSynthTest, MadeSoundsAreShortAudibleUnclippedAndStartAndEndQuietly) {
    struct Case {
        AudioClip clip;
        const char* name;
        float maxSeconds;
    };
    const Case cases[] = {
        {ToneSynth::Pop(), "pop", 0.15f},
        {ToneSynth::Coin(), "coin", 0.6f},
        {ToneSynth::Chime(), "chime", 1.0f},
        {ToneSynth::Whoosh(), "whoosh", 0.6f},
        // Super fever bursts come every 0.1 s and restart the player: the burst must be over by then.
        {ToneSynth::Burst(), "burst", 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal check, because the sample reads further down need a clip that has samples.
        ASSERT_TRUE(c.clip.IsValid());
        EXPECT_EQ(c.clip.Name(), c.name);
        EXPECT_EQ(c.clip.Channels(), 1);
        EXPECT_EQ(c.clip.Frequency(), ToneSynth::SAMPLE_RATE);
        EXPECT_GT(c.clip.Length(), 0.03f);
        EXPECT_LE(c.clip.Length(), c.maxSeconds);
        int peak = Peak(c.clip);
        EXPECT_GT(peak, 6000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        auto s = c.clip.Samples();
        EXPECT_LT(std::abs(s.front()), 500) << "no click at the start";
        // Looks at the loudest of the last 50 samples rather than the very last one, which could
        // be near zero just by where the wave happens to cross. With a peak of 10000, the whole
        // tail must stay below 500.
        int tail = 0;
        for (size_t i = s.size() - 50; i < s.size(); ++i)
            tail = std::max(tail, std::abs(static_cast<int>(s[i])));
        EXPECT_LT(tail, peak / 20) << "faded out by the end";
    }
    auto a = ToneSynth::Whoosh().Samples(), b = ToneSynth::Whoosh().Samples();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "same sound every run";
}

TEST(ToneSynthTest, ToneHasItsFrequencyAndLength) {
    AudioClip tone = ToneSynth::Tone(440.0f, 0.5f, 0.5f, "a4");
    EXPECT_NEAR(tone.Length(), 0.5f, 1e-3);
    // Zero counts as positive here, so a wave passing through -5, 0, 5 gives one crossing and not
    // two.
    int crossings = 0;
    auto s = tone.Samples();
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 440, 4); // two per cycle over half a second
    // The third argument of Tone is the amplitude as a share of full scale: 0.5 should peak near
    // 16383.
    EXPECT_NEAR(Peak(tone), 0.5 * 32767, 100);
}

TEST_F(AudioFilesTest, SoundLibraryPrefersFilesAndFallsBackToMadeSounds) {
    std::string error;
    // A constant value makes the clip easy to recognise: one sample of 1234 is enough to tell that
    // the file was used.
    AudioClip custom = AudioClip::FromSamples(std::vector<std::int16_t>(2205, 1234), 1, 22050, "custom");
    ASSERT_TRUE(custom.SaveWav(File("tap.wav"), error)) << error;
    // Both files must be in the folder before LoadDefaults runs. This one exists but cannot be
    // decoded, which is a different path from a file that is absent.
    std::ofstream(File("coin.wav")) << "broken";

    SoundLibrary library;
    library.LoadDefaults(dir.string());
    EXPECT_EQ(library.SourceOf("tap"), File("tap.wav"));
    EXPECT_EQ(library.Get("tap").Samples()[0], 1234);
    EXPECT_EQ(library.SourceOf("coin"), "") << "an unreadable file falls back";
    EXPECT_EQ(library.Get("coin").Name(), "coin");
    for (const auto& name : SoundLibrary::BuiltInNames())
        EXPECT_TRUE(library.Get(name).IsValid()) << name;
    // Asking for an unknown name is allowed and yields an invalid clip, so callers can test the
    // result with IsValid.
    EXPECT_FALSE(library.Get("fanfare").IsValid());

    SoundLibrary made;
    made.LoadDefaults("");
    // The library's name for a sound need not match the clip's own name: "upgrade" is served by
    // the clip called "chime".
    EXPECT_EQ(made.Get("upgrade").Name(), "chime");
    EXPECT_EQ(made.SourceOf("tap"), "");
}
