/*
 * Records short input sessions through SessionRecorder, plays the files back through
 * ScriptInputBackend and checks that an InputState shows the same thing both times. Seen turns a
 * frame into text, so live and replayed frames compare as strings. CountingSink stands behind the
 * recorder and again behind the script, which shows that application events are both passed on and
 * written down. The remaining tests work on the header line, whose seed and scene are adopted into
 * CommandLine options, and on the save folder copied beside the recording. Finish comes before a
 * recording is opened for reading.
 */
#include "app/kernelworks/SessionRecorder.h"
#include "app/kernelworks/CommandLine.h"
#include "platform/input/ScriptInputBackend.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

using namespace kw;

namespace {

// Focus and pause values are kept in lists, so a test sees duplicates and wrong values as well as
// missing calls; a quit carries no value and is only counted.
struct CountingSink : IApplicationEventSink {
    std::vector<bool> pauses, focuses;
    void OnFocus(bool focused) override { focuses.push_back(focused); }
    int quits = 0;
    void OnQuitRequested() override { ++quits; }
    void OnPause(bool paused) override { pauses.push_back(paused); }
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a mismatch in
// the caller's comparison.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything the game reads from one frame of input, as text that two runs can compare.
std::string Seen(const InputState& s) {
    std::ostringstream o;
    // Deltas and tap counts are printed beside the position, so a replay that reaches the right
    // point by other steps still differs. The stream keeps its default six significant digits;
    // smaller differences do not show.
    for (const Touch& t : s.Touches())
        o << "touch " << t.fingerId << " " << TouchPhaseName(t.phase) << " " << t.position.x << ","
          << t.position.y << " d" << t.deltaPosition.x << "," << t.deltaPosition.y << " taps " << t.tapCount
          << "; ";
    for (const PointerEvent& p : s.PointerEvents())
        o << "pointer " << int(p.type) << " " << p.pointerId << " " << p.position.x << "," << p.position.y
          << "; ";
    // These are the keys the session below uses. The marks are + for held, v for went down and ^
    // for went up, so a key pressed in this frame and still held shows both + and v.
    for (KeyCode k : {KeyCode::Space, KeyCode::F, KeyCode::F1})
        o << KeyCodeName(k) << (s.GetKey(k) ? "+" : "") << (s.GetKeyDown(k) ? "v" : "")
          << (s.GetKeyUp(k) ? "^" : "") << " ";
    // The three flags print as digits in the order held, down, up: a fresh press that is still
    // held reads 110.
    o << "button0 " << s.GetMouseButton(0) << s.GetMouseButtonDown(0) << s.GetMouseButtonUp(0);
    return o.str();
}

// The live and replay loops multiply this step by the same frame number, so both clocks take
// identical values.
constexpr double FRAME = 1.0 / 60.0;

} // namespace

// A desktop session: the mouse hovers, clicks, drags and right-clicks, keys go down and up, a finger
// touches while the mouse is pressed, and a key arrives between frames. Replaying the recording must show
// the game the same touches, pointer events and keys on every frame.
TEST(SessionRecorder, ReplayShowsTheGameWhatTheSessionShowedIt) {
    TempFolder dir;
    CountingSink inner;
    std::string err;
    // The folder "nodata" is never created, so Start also has to succeed when there is no save to
    // copy.
    auto rec = SessionRecorder::Start(dir.File("s.jsonl"), {3, 0, {}}, dir.File("nodata"), inner, err);
    ASSERT_TRUE(rec) << err;

    // Each entry is the input of one frame, run between BeginFrame and EndFrame. The order
    // matters, because buttons, keys and the finger stay down from one entry to a later one.
    const std::vector<std::function<void(InputState&)>> frames = {
        [](InputState& s) {
            s.MouseMove({10, 10});
        },
        [](InputState& s) {
            s.MouseButtonDown(0, {100, 200});
        },
        [](InputState& s) {
            // Two moves in one frame: from the press at 100,200 the pointer passes 130,200 and
            // ends at 160,205, a total of 60,5.
            s.MouseMove({130, 200});
            s.MouseMove({160, 205});
        },
        [](InputState& s) {
            s.MouseButtonUp(0, {170, 205});
            s.MouseButtonDown(1, {170, 205});
        },
        [](InputState& s) {
            s.MouseButtonUp(1, {170, 205});
            s.KeyDown(KeyCode::F);
        },
        // A click inside one frame: its release is held to the next.
        [](InputState& s) {
            s.KeyUp(KeyCode::F);
            s.MouseButtonDown(0, {50, 60});
            s.MouseButtonUp(0, {50, 60});
        },
        [](InputState& s) {
            s.TouchDown(0, {300, 400});
        },
        // The mouse pressed while a finger is down does not become a touch.
        [](InputState& s) {
            s.MouseButtonDown(0, {5, 5});
            s.TouchMove(0, {310, 420});
        },
        [](InputState& s) {
            s.MouseButtonUp(0, {5, 5});
            s.TouchUp(0, {320, 430});
            s.KeyDown(KeyCode::F1);
        },
        [](InputState& s) { s.KeyUp(KeyCode::F1); },
        [](InputState&) {},
    };

    InputState live;
    live.SetScreenSize(540, 960);
    // Attached before the first BeginFrame, so the recording covers the session from frame 1.
    rec->Attach(live);
    std::vector<std::string> seen;
    for (size_t i = 0; i < frames.size(); ++i) {
        live.BeginFrame(double(i + 1) * FRAME);
        frames[i](live);
        live.EndFrame();
        // Taken after EndFrame, at the same point as in the replay loop; the two texts are
        // comparable only because of that.
        seen.push_back(Seen(live));
        // With i at 3, frame 4 has already been captured, so Space goes down in frame 5; released
        // after frame 7, it goes up in frame 8.
        if (i == 3) live.KeyDown(KeyCode::Space); // between frames: lands on the next one
        if (i == 6) live.KeyUp(KeyCode::Space);
    }
    // These go through the recorder, which must pass them to inner and write them too. Inner is
    // checked right after Finish, the written copies after the replay.
    rec->OnFocus(false);
    rec->OnPause(true);
    ASSERT_TRUE(rec->Finish(err)) << err;
    EXPECT_EQ(inner.pauses, std::vector<bool>{true});
    EXPECT_EQ(inner.focuses, std::vector<bool>{false});

    auto script = ScriptInputBackend::LoadFile(dir.File("s.jsonl"), err);
    ASSERT_TRUE(script) << err;
    // No quit was requested in this session, yet the last event is one: a finished recording ends
    // its own replay.
    EXPECT_TRUE(script->Events().back().quit);
    CountingSink replayed;
    script->SetSink(&replayed);
    InputState replay;
    replay.SetScreenSize(540, 960);
    for (size_t i = 0; i < frames.size(); ++i) {
        replay.BeginFrame(double(i + 1) * FRAME);
        // Poll stands where the live loop made its input calls and gets the same time as
        // BeginFrame.
        script->Poll(replay, double(i + 1) * FRAME);
        replay.EndFrame();
        EXPECT_EQ(Seen(replay), seen[i]) << "frame " << i + 1;
    }
    // A time far past the end brings out whatever is still waiting, so the two checks below do not
    // depend on when focus and pause were stamped.
    script->Poll(replay, 1e9);
    EXPECT_EQ(replayed.focuses, std::vector<bool>{false});
    EXPECT_EQ(replayed.pauses, std::vector<bool>{true});
}

TEST(SessionRecorder, QuitIsWrittenOnceOnTheLastFramePolled) {
    TempFolder dir;
    CountingSink inner;
    std::string err;
    auto rec = SessionRecorder::Start(dir.File("q.jsonl"), {1, 0, {}}, dir.File("nodata"), inner, err);
    ASSERT_TRUE(rec) << err;
    InputState s;
    rec->Attach(s);
    // Three frames without input. They add no events to the file, and the quit must carry the time
    // of the third, 3 / 60 = 0.05 s.
    for (int i = 1; i <= 3; ++i) {
        s.BeginFrame(i * FRAME);
        s.EndFrame();
    }
    rec->OnQuitRequested();
    // The second request still reaches inner, which counts 2, but the file keeps a single quit and
    // Finish adds no other.
    rec->OnQuitRequested();
    ASSERT_TRUE(rec->Finish(err));
    EXPECT_EQ(inner.quits, 2);
    auto script = ScriptInputBackend::LoadFile(dir.File("q.jsonl"), err);
    ASSERT_TRUE(script) << err;
    ASSERT_EQ(script->Events().size(), 1u);
    EXPECT_TRUE(script->Events()[0].quit);
    EXPECT_DOUBLE_EQ(script->Events()[0].time, 3 * FRAME);
}

// The save files of the data folder go beside the recording; the log and the event store do not.
TEST(SessionRecorder, CopiesTheStartingSaveBesideTheRecording) {
    TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "data");
    // Each file holds its own name as content, so a copy can be checked by name alone. The
    // unfinished .tmp file is expected to stay behind as well.
    for (const char* f : {"GameSave.json", "GameSave.json.bak", "Load.json", "kernelworks.log", "events.db",
                          "events.db-journal", "GameSave.json.tmp"})
        std::ofstream(dir.Path() / "data" / f) << f;
    // The target folder already exists with a file in it. That file must be gone afterwards, so
    // that the folder holds this session's save and nothing else.
    std::filesystem::create_directories(dir.Path() / "out.jsonl.save");
    std::ofstream(dir.Path() / "out.jsonl.save" / "stale.json") << "from an older recording";
    CountingSink inner;
    std::string err;
    auto rec = SessionRecorder::Start(dir.File("out.jsonl"), {9, 1, {}}, dir.File("data"), inner, err);
    ASSERT_TRUE(rec) << err;
    ASSERT_TRUE(rec->Finish(err));
    std::vector<std::string> copied;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "out.jsonl.save"))
        copied.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"GameSave.json", "GameSave.json.bak", "Load.json"}));
    EXPECT_EQ(ReadAll((dir.Path() / "out.jsonl.save" / "GameSave.json").string()), "GameSave.json");

    // The header stores the bare folder name, without the path of the temporary folder.
    auto header = SessionRecorder::ReadHeader(dir.File("out.jsonl"), err);
    ASSERT_TRUE(header) << err;
    EXPECT_EQ(header->seed, 9u);
    EXPECT_EQ(header->scene, 1);
    EXPECT_EQ(header->save, "out.jsonl.save");
}

TEST(SessionRecorder, ReplayTakesTheRecordedSeedAndSceneUnlessGiven) {
    TempFolder dir;
    const std::string file = dir.File("h.jsonl");
    std::ofstream(file) << SessionRecorder::HEADER_PREFIX << R"({"seed":77,"scene":1,"save":"h.jsonl.save"})"
                        << "\n";
    std::string err;
    auto plain = CommandLine::Parse({"--input", file}, err);
    ASSERT_TRUE(plain && SessionRecorder::AdoptRecordedSettings(*plain, err)) << err;
    EXPECT_EQ(plain->seed, 77u);
    EXPECT_EQ(plain->scene, 1);
    // Scene 0 is the telling case: a zero from the command line must count as given and not be
    // replaced by the recorded 1.
    auto given = CommandLine::Parse({"--input", file, "--seed", "5", "--scene", "0"}, err);
    ASSERT_TRUE(given && SessionRecorder::AdoptRecordedSettings(*given, err)) << err;
    EXPECT_EQ(given->seed, 5u);
    EXPECT_EQ(given->scene, 0);
}

TEST(SessionRecorder, DamagedHeadersAreRefusedNamingTheFile) {
    TempFolder dir;
    const std::string file = dir.File("bad.jsonl");
    // In turn: not JSON, not an object, no seed, a negative seed, a seed one above the 32-bit
    // maximum 4294967295, a scene that is a string, and a negative scene.
    for (const char* header :
         {"not json", "[1]", R"({"scene":0})", R"({"seed":-1,"scene":0})", R"({"seed":4294967296,"scene":0})",
          R"({"seed":1,"scene":"0"})", R"({"seed":1,"scene":-2})"}) {
        // The temporary stream closes at the end of the statement, so the whole header is in the
        // file before it is read. Opening it again replaces the previous case.
        std::ofstream(file) << SessionRecorder::HEADER_PREFIX << header << "\n";
        std::string err;
        auto options = CommandLine::Parse({"--input", file}, err);
        ASSERT_TRUE(options);
        EXPECT_FALSE(SessionRecorder::AdoptRecordedSettings(*options, err)) << header;
        EXPECT_NE(err.find(file + " line 1: damaged session header"), std::string::npos) << err;
    }
    // A script written by hand has no header and keeps the command line's settings.
    std::ofstream(file) << R"({"t": 1, "type": "tap", "x": 1, "y": 2})"
                        << "\n";
    std::string err;
    auto options = CommandLine::Parse({"--input", file}, err);
    ASSERT_TRUE(options && SessionRecorder::AdoptRecordedSettings(*options, err)) << err;
    // No --seed was given, so 1 is the value Parse left, untouched by the adoption.
    EXPECT_EQ(options->seed, 1u);
}

TEST(SessionRecorder, AnUnwritableRecordingIsReported) {
    TempFolder dir;
    CountingSink inner;
    std::string err;
    // The parent folders do not exist and Start does not make them; it returns an empty result and
    // names the option and the path in err.
    EXPECT_FALSE(SessionRecorder::Start(dir.File("missing/folder/r.jsonl"), {}, dir.File("d"), inner, err));
    EXPECT_NE(err.find("--record " + dir.File("missing/folder/r.jsonl") + ": cannot write"),
              std::string::npos)
        << err;
}

// Hundreds of damaged copies of a good header: each is read, or refused naming the file and its first line.
TEST(SessionRecorder, DamagedHeadersNeverCrashTheReplay) {
    TempFolder dir;
    const std::string file = dir.File("fuzz.jsonl");
    // The seed sits at the 32-bit maximum, so one changed digit can push it out of range, as in
    // 5294967295.
    const std::string good = std::string(SessionRecorder::HEADER_PREFIX) +
                             R"({"seed":4294967295,"scene":2,"save":"fuzz.jsonl.save"})";
    const std::string alphabet = "{}[]\",:0123456789.-eE truefalsnul\\#";
    // A fixed seed and plain remainders give the same 500 texts on each run, so a failure repeats.
    std::mt19937 rng(77);
    int read = 0, refused = 0;
    for (int round = 0; round < 500; ++round) {
        std::string text = good;
        for (int e = 0, n = 1 + int(rng() % 3); e < n; ++e) {
            // Edits land behind the prefix, so the line still counts as a header and only its JSON
            // is damaged. That JSON has 54 characters and three edits remove at most 12, so the
            // divisor cannot reach zero.
            size_t at = std::string(SessionRecorder::HEADER_PREFIX).size() +
                        rng() % (text.size() - std::string(SessionRecorder::HEADER_PREFIX).size());
            if (rng() % 2)
                text[at] = alphabet[rng() % alphabet.size()];
            else
                text.erase(at, 1 + rng() % 4);
        }
        std::ofstream(file, std::ios::trunc) << text << "\n";
        std::string err;
        auto options = CommandLine::Parse({"--input", file}, err);
        ASSERT_TRUE(options);
        if (SessionRecorder::AdoptRecordedSettings(*options, err)) {
            ++read;
            // Some edits leave a valid header, such as another letter in the save name; what is
            // accepted must still keep the scene rule.
            EXPECT_GE(*options->scene, 0);
        } else {
            ++refused;
            // With a start position of 0, rfind can match only at the beginning, so this checks
            // how the message starts.
            EXPECT_EQ(err.rfind("input script " + file + " line 1: damaged session header: ", 0), 0u) << err;
        }
    }
    // The two bounds catch a reader that accepts nearly everything and one that refuses
    // everything; either would pass the loop above.
    EXPECT_GT(refused, 250);
    EXPECT_GT(read, 0);
}
