/*
 * Checks the script input backend from text to effect: parsing JSON lines, loading them from disk,
 * and playing the events against a simulated clock. Playback tests repeat one cycle of BeginFrame,
 * Poll and EndFrame with the same time, then read the InputState, so what they see is the finished
 * frame. Touches and keys are observed through that state, while pause, focus and quit arrive at a
 * recording sink. Parse failures are judged by their message, which must give the script name, the
 * line and the fault.
 */
#include "platform/input/ScriptInputBackend.h"
#include "platform/input/IApplicationEventSink.h"
#include "platform/input/InputState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kw;

namespace {

constexpr double FRAME = 1.0 / 60.0;

// Keeps the notifications as words in arrival order, so one vector comparison checks content,
// order and count together.
struct RecordingSink : IApplicationEventSink {
    std::vector<std::string> calls;
    void OnQuitRequested() override { calls.push_back("quit"); }
    void OnPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void OnFocus(bool focused) override { calls.push_back(focused ? "focus" : "blur"); }
};

// Uses EXPECT_NE because the fatal ASSERT macros return without a value and so do not compile in a
// function that returns one. After a failed parse the result is null, with the parser's error in
// the test output.
std::unique_ptr<ScriptInputBackend> MustParse(const std::string& text) {
    std::string error;
    auto script = ScriptInputBackend::Parse(text, "test.jsonl", error);
    EXPECT_NE(script, nullptr) << error;
    return script;
}

} // namespace

TEST(ScriptInputBackendTest, MalformedLinesNameTheFileTheLineAndTheFault) {
    struct Case {
        std::string text;
        std::string expected; // the whole message must contain this
    };
    // A valid first line. Put before a bad one, it shows that the reported number follows the
    // faulty line and is not simply 1.
    const std::string ok = "{\"t\": 0, \"type\": \"tap\", \"x\": 1, \"y\": 2}\n";
    const Case cases[] = {
        {ok + "{\"t\": 1, \"type\": \"tap\", \"x\": 1,", "line 2: not valid JSON"},
        {"# comment\n\n" + ok + "[1, 2]", "line 4: expected a JSON object"},
        {"{\"type\": \"tap\", \"x\": 1, \"y\": 2}", "line 1: missing \"t\""},
        {"{\"t\": \"soon\", \"type\": \"tap\", \"x\": 1, \"y\": 2}", "line 1: \"t\" must be a number"},
        {"{\"t\": -1, \"type\": \"tap\", \"x\": 1, \"y\": 2}", "line 1: \"t\" must not be negative"},
        {"{\"t\": 2, \"type\": \"tap\", \"x\": 1, \"y\": 2}\n" + ok,
         "line 2: time 0 is before the previous event's 2"},
        {"{\"t\": 0, \"type\": \"swipe\"}", "line 1: unknown type \"swipe\""},
        {"{\"t\": 0, \"x\": 1, \"y\": 2}", "line 1: missing \"type\""},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1}", "line 1: \"y\" is missing"},
        {"{\"t\": 0, \"type\": \"tap\"}", "line 1: a tap event needs \"x\" and \"y\""},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": \"top\"}", "line 1: \"y\" must be a number"},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": 2, \"id\": -3}",
         "line 1: \"id\" must be a whole number"},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": 2, \"id\": 1.5}",
         "line 1: \"id\" must be a whole number"},
        {"{\"t\": 0, \"type\": \"down\", \"x\": 1, \"y\": 2, \"X\": 3}",
         "line 1: field \"X\" does not belong"},
        {"{\"t\": 0, \"type\": \"key\"}", "line 1: a key event needs \"key\""},
        {"{\"t\": 0, \"type\": \"key\", \"key\": \"Hyper\"}", "line 1: unknown key \"Hyper\""},
        {"{\"t\": 0, \"type\": \"key\", \"key\": \"Space\", \"down\": 1}",
         "line 1: \"down\" must be true or false"},
        {"{\"t\": 0, \"type\": \"key\", \"key\": \"Space\", \"x\": 1}",
         "line 1: field \"x\" does not belong"},
        {"{\"t\": 0, \"type\": \"app\"}", "line 1: an app event needs \"pause\", \"focus\" or \"quit\""},
        {"{\"t\": 0, \"quit\": false}", "line 1: \"quit\" can only be true"},
        {ok + "{\"t\": 1e400, \"type\": \"tap\", \"x\": 1, \"y\": 2}",
         "line 2: not valid JSON at column 7: number overflow"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = ScriptInputBackend::Parse(c.text, "demo.jsonl", error);
        EXPECT_EQ(script, nullptr) << c.text;
        // The search is for a substring, so the message may go on after the expected part, but the
        // file name and line number must stand directly before it.
        EXPECT_NE(error.find("input script demo.jsonl " + c.expected), std::string::npos)
            << "text: " << c.text << "\nerror: " << error;
    }
}

TEST(ScriptInputBackendTest, LoadsFromFileAndReportsAMissingOne) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   ("kw_script_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir);
    fs::path file = dir / "taps.jsonl";
    {
        // The inner scope closes the stream, which flushes the text to disk before LoadFile reads
        // it.
        std::ofstream out(file);
        // Covers what an editor may leave behind: CRLF endings, an empty line, indentation and
        // trailing blanks. The key name is in lower case and must still map to KeyCode::Space.
        out << "# two taps\r\n{\"t\": 0.5, \"type\": \"tap\", \"x\": 10, \"y\": 20}\r\n\r\n"
               "  {\"t\": 1, \"type\": \"key\", \"key\": \"space\"}  \n";
    }
    std::string error;
    auto script = ScriptInputBackend::LoadFile(file.string(), error);
    ASSERT_NE(script, nullptr) << error;
    ASSERT_EQ(script->Events().size(), 2u);
    EXPECT_EQ(script->Events()[0].line, 2);
    EXPECT_EQ(script->Events()[1].line, 4);
    EXPECT_EQ(script->Events()[1].key, KeyCode::Space);

    // The same error string is used again, so each failed load must replace or extend the earlier
    // text with its own message.
    fs::path missing = dir / "nope.jsonl";
    EXPECT_EQ(ScriptInputBackend::LoadFile(missing.string(), error), nullptr);
    EXPECT_NE(error.find("input script " + missing.string() + ": cannot open"), std::string::npos) << error;
    // A folder opens as a stream and reads as nothing; it must not pass for an empty script.
    EXPECT_EQ(ScriptInputBackend::LoadFile(dir.string(), error), nullptr);
    EXPECT_NE(error.find("input script " + dir.string() + ": is a folder"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(ScriptInputBackendTest, EventsLandOnTheFrameTheirTimeFallsOn) {
    // No event here gives an id, yet down, move and up must all act on one finger. The up also
    // omits its position.
    auto script = MustParse("{\"t\": 0.1, \"type\": \"down\", \"x\": 100, \"y\": 200}\n"
                            "{\"t\": 0.2, \"type\": \"move\", \"x\": 100, \"y\": 150}\n"
                            "{\"t\": 0.2, \"type\": \"move\", \"x\": 100, \"y\": 120}\n"
                            "{\"t\": 0.3, \"type\": \"up\"}\n");
    InputState state;
    std::vector<std::pair<int, TouchPhase>> seen; // frame, phase
    for (int frame = 0; frame < 30; ++frame) {
        double t = frame * FRAME;
        state.BeginFrame(t);
        script->Poll(state, t);
        state.EndFrame();
        // A resting finger is still listed on the frames between events. Leaving out Stationary
        // keeps just the frames where something changed.
        for (const auto& touch : state.Touches())
            if (touch.phase != TouchPhase::Stationary) seen.emplace_back(frame, touch.phase);
    }
    // 0.1 s is frame 6, 0.2 s frame 12 and 0.3 s frame 18 at 60 fps.
    using P = TouchPhase;
    // The two moves at 0.2 s merge into one Moved entry on frame 12, since both are due in the
    // same poll.
    std::vector<std::pair<int, TouchPhase>> expected = {{6, P::Began}, {12, P::Moved}, {18, P::Ended}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(script->Finished());
}

TEST(ScriptInputBackendTest, DownAndUpInOneFrameAndTapsAreNeverLost) {
    // At 10 fps every pair below falls into one frame.
    auto script = MustParse("{\"t\": 0.01, \"type\": \"down\", \"x\": 1, \"y\": 1, \"id\": 3}\n"
                            "{\"t\": 0.02, \"type\": \"up\", \"x\": 1, \"y\": 1, \"id\": 3}\n"
                            "{\"t\": 0.31, \"type\": \"tap\", \"x\": 5, \"y\": 5}\n"
                            "{\"t\": 0.32, \"type\": \"tap\", \"x\": 6, \"y\": 6}\n"
                            "{\"t\": 0.61, \"type\": \"key\", \"key\": \"Q\"}\n");
    InputState state;
    std::vector<std::string> log;
    for (int frame = 0; frame < 12; ++frame) {
        double t = frame * 0.1;
        state.BeginFrame(t);
        script->Poll(state, t);
        state.EndFrame();
        // Touches are logged before keys, so on frame 7 the ended tap comes ahead of the Q press
        // in the expected list.
        for (const auto& touch : state.Touches())
            log.push_back(std::to_string(frame) + ":" + std::to_string(touch.fingerId) +
                          TouchPhaseName(touch.phase) + "@" +
                          std::to_string(static_cast<int>(touch.position.x)));
        if (state.GetKeyDown(KeyCode::Q)) log.push_back(std::to_string(frame) + ":Qdown");
        if (state.GetKeyUp(KeyCode::Q)) log.push_back(std::to_string(frame) + ":Qup");
    }
    // A release that is due with its press is held back one frame: finger 3 begins on 1 and ends
    // on 2. Both taps are due on frame 4 (0.4 s), but they share finger 0, so the second waits
    // until the first has ended on 5 and runs on 6 and 7. The key event has no "down" field and
    // acts as a press with its release: down on frame 7, up on frame 8.
    std::vector<std::string> expected = {"1:3Began@1", "2:3Ended@1", "4:0Began@5", "5:0Ended@5",
                                         "6:0Began@6", "7:0Ended@6", "7:Qdown",    "8:Qup"};
    EXPECT_EQ(log, expected);
}

TEST(ScriptInputBackendTest, PauseFocusAndQuitGoToTheSink) {
    // Application events may leave out the type, and both spellings are mixed here. Three of them
    // share the time 0.5, so their order in the script is what decides their order at the sink.
    auto script = MustParse("{\"t\": 0, \"pause\": true}\n"
                            "{\"t\": 0.5, \"type\": \"app\", \"pause\": false}\n"
                            "{\"t\": 0.5, \"focus\": false}\n"
                            "{\"t\": 0.5, \"type\": \"app\", \"focus\": true}\n"
                            "{\"t\": 1, \"quit\": true}\n");
    RecordingSink sink;
    script->SetSink(&sink);
    InputState state;
    // The steps are uneven on purpose: nothing from 0.5 may arrive at 0.4, and the poll at 0.6
    // must then deliver all three waiting events. The test on 0.4 is exact because t holds that
    // very literal.
    for (double t : {0.0, 0.4, 0.6, 1.0}) {
        state.BeginFrame(t);
        script->Poll(state, t);
        state.EndFrame();
        if (t == 0.4) {
            EXPECT_EQ(sink.calls, std::vector<std::string>{"pause"});
        }
    }
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"pause", "resume", "blur", "focus", "quit"}));
    // The backend keeps the quit request itself as well as passing it to the sink.
    EXPECT_TRUE(script->QuitRequested());
}
