/*
 * Runs the SDL mixer backend for real, by default on SDL's dummy driver, and checks the fallback
 * used when no device can be opened. The driver is picked through an environment variable, which
 * has to be set before the backend opens. Mixing happens in real time, so a test that needs a
 * voice to end polls for it with a deadline. The fallback tests swap in a recording log handler
 * and put the previous one back before checking what was logged.
 */
#include "platform/audio/SdlMixerAudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/ToneSynth.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace kw;

namespace {

// Keeps copies of the warnings and drops other levels. The copy is needed because the message
// arrives as a view, which may not outlive the call.
struct RecordingLog : LogHandler {
    std::vector<std::string> warnings;
    void Write(LogLevel level, std::string_view tag, std::string_view message, std::string_view) override {
        if (level == LogLevel::Warning) warnings.emplace_back(message);
    }
};

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    // The old value is copied before setenv runs, since setenv may invalidate the pointer from
    // getenv. With overwrite false, a value already in the environment wins. The name is kept as a
    // bare pointer, so it must outlive the object, as a string literal does.
    ScopedEnv(const char* name, const char* value, bool overwrite) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        _had = std::getenv(name) != nullptr;
        setenv(name, value, overwrite ? 1 : 0);
    }
    // The flag tells a variable that was set but empty from one that was not set; the latter has
    // to be removed, not restored as empty.
    ~ScopedEnv() {
        if (_had)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }

  private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

// The device on SDL's dummy driver, which mixes in real time without a sound card.
class SdlMixerAudioBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        backend = SdlMixerAudioBackend::Open(error);
        ASSERT_NE(backend, nullptr) << "the dummy driver should open: " << error;
    }

    // Polls every 5 ms and returns as soon as the condition holds, so a generous limit costs time
    // only when the test fails. The steady clock keeps system time changes from affecting the
    // deadline.
    template <class Pred> static bool WaitFor(Pred done, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Declared before the backend, so the variable is set when SetUp opens the device and is
    // restored only after the backend is destroyed. Passing false lets whoever runs the tests
    // choose another driver.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy", false};
    std::unique_ptr<SdlMixerAudioBackend> backend;
};

} // namespace

TEST_F(SdlMixerAudioBackendTest, OpensAtCdRateStereoAndOnlyOnce) {
    EXPECT_EQ(backend->DeviceFrequency(), SdlMixerAudioBackend::FREQUENCY);
    EXPECT_EQ(backend->DeviceChannels(), 2);
    // The fixture already holds the device, so a second Open must fail with a reason instead of
    // sharing it.
    std::string error;
    EXPECT_EQ(SdlMixerAudioBackend::Open(error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
}

TEST_F(SdlMixerAudioBackendTest, VoicesPlayStopAndFinishOnTheirOwn) {
    AudioClip pop = ToneSynth::Pop();
    auto shortVoice = backend->Play(pop, {1.0f, 1.5f, false});
    auto loopVoice = backend->Play(ToneSynth::Tone(300, 0.05f, 0.3f, "hum"), {0.5f, 1.0f, true});
    ASSERT_NE(shortVoice, IAudioBackend::NO_VOICE);
    ASSERT_NE(loopVoice, IAudioBackend::NO_VOICE);
    EXPECT_NE(shortVoice, loopVoice);
    EXPECT_TRUE(backend->IsPlaying(loopVoice));
    EXPECT_TRUE(WaitFor([&] { return !backend->IsPlaying(shortVoice); }, 3.0)) << "a 90 ms pop should end";
    EXPECT_TRUE(backend->IsPlaying(loopVoice)) << "a loop keeps going";
    backend->Stop(loopVoice);
    EXPECT_FALSE(backend->IsPlaying(loopVoice));
    EXPECT_EQ(backend->Play(AudioClip{}, {}), IAudioBackend::NO_VOICE);
}

TEST_F(SdlMixerAudioBackendTest, VoicesGrowToTheCapThenTheOldestIsCut) {
    // The clips loop, so no voice can finish by itself during the test. Starting six more than the
    // cap forces cuts, and the first voice started must be among those lost.
    AudioClip hum = ToneSynth::Tone(200, 0.1f, 0.1f, "hum");
    std::vector<IAudioBackend::VoiceId> voices;
    for (int i = 0; i < SdlMixerAudioBackend::MAX_VOICES + 6; ++i)
        voices.push_back(backend->Play(hum, {0.1f, 1.0f, true}));
    EXPECT_EQ(backend->AllocatedVoices(), SdlMixerAudioBackend::MAX_VOICES);
    int playing = 0;
    for (auto v : voices)
        playing += backend->IsPlaying(v) ? 1 : 0;
    EXPECT_EQ(playing, SdlMixerAudioBackend::MAX_VOICES);
    EXPECT_FALSE(backend->IsPlaying(voices.front()));
    EXPECT_TRUE(backend->IsPlaying(voices.back()));
    backend->StopAll();
    for (auto v : voices)
        EXPECT_FALSE(backend->IsPlaying(v));
}

TEST_F(SdlMixerAudioBackendTest, LoadsWavThroughTheMixerAtTheDeviceRate) {
    auto path = (std::filesystem::temp_directory_path() / ("kw_mixer_" + std::to_string(::getpid()) + ".wav"))
                    .string();
    // 11025 mono samples at 22050 Hz last half a second. Loading converts them to the device's
    // rate and two channels, and the length must survive that.
    AudioClip tone = AudioClip::FromSamples(std::vector<std::int16_t>(11025, 1000), 1, 22050, "flat");
    std::string error;
    ASSERT_TRUE(tone.SaveWav(path, error)) << error;
    auto loaded = AudioClip::LoadFile(path, error);
    // Removed before the result is checked, because a failing ASSERT returns at once and would
    // leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Frequency(), backend->DeviceFrequency());
    EXPECT_EQ(loaded->Channels(), 2);
    EXPECT_NEAR(loaded->Length(), 0.5f, 0.01f);
    EXPECT_NE(backend->Play(*loaded, {}), IAudioBackend::NO_VOICE);
}

TEST(SdlMixerFallbackTest, NoUsableDriverFallsBackToSilenceWithAWarning) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver", true);
    auto log = std::make_shared<RecordingLog>();
    auto previous = Log::SetHandler(log);
    auto backend = SdlMixerAudioBackend::OpenOrNull();
    // Restored before the assertions, since a failing ASSERT would return with the recording
    // handler still installed.
    Log::SetHandler(previous);
    ASSERT_NE(backend, nullptr);
    EXPECT_STREQ(backend->Name(), "null");
    ASSERT_EQ(log->warnings.size(), 1u);
    EXPECT_NE(log->warnings[0].find("playing without sound"), std::string::npos) << log->warnings[0];
    // The silent backend still hands out voice ids, so callers need no special case for it.
    EXPECT_NE(backend->Play(ToneSynth::Pop(), {}), IAudioBackend::NO_VOICE) << "the game carries on";
}

// On a machine with no sound card (a virtual display, a CI box), ALSA used to print its own screenful to
// standard error before our one warning. Where a card exists the device opens and the check is moot.
TEST(SdlMixerFallbackTest, AlsaWithoutACardPrintsNothingButOurOneLine) {
    ScopedEnv driver("SDL_AUDIODRIVER", "alsa", true);
    // Standard error is redirected at the descriptor level, which also catches text a C library
    // writes without going through the log. Flushing first keeps earlier buffered output out of
    // the capture.
    std::fflush(stderr);
    // A writable array, because mkstemp puts the chosen name over the X characters; unlink later
    // uses that name.
    char pattern[] = "/tmp/kw-stderr-XXXXXX";
    const int capture = mkstemp(pattern);
    ASSERT_GE(capture, 0);
    const int saved = dup(STDERR_FILENO);
    dup2(capture, STDERR_FILENO);
    auto log = std::make_shared<RecordingLog>();
    auto previous = Log::SetHandler(log);
    auto backend = SdlMixerAudioBackend::OpenOrNull();
    Log::SetHandler(previous);
    // Anything still buffered must reach the capture file before the descriptor is switched back,
    // or it would show up on the real standard error and be missed.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Seeking to the end gives the number of bytes written. pread then reads from offset 0
    // whatever the current position is, so no seek back is needed.
    std::string printed(size_t(lseek(capture, 0, SEEK_END)), '\0');
    pread(capture, printed.data(), printed.size(), 0);
    close(capture);
    unlink(pattern);
    if (std::string(backend->Name()) != "null") GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(printed, "") << "printed behind the log's back";
    ASSERT_EQ(log->warnings.size(), 1u);
    EXPECT_NE(log->warnings[0].find("sound is off"), std::string::npos) << log->warnings[0];
}
