/*
 * Feeds randomly damaged input scripts to the parser and plays back whatever it still accepts.
 * Each round edits a fresh copy of one good script, then either checks the refusal message or
 * drives an InputState through simulated frames. Two counters show at the end that both paths were
 * taken.
 */
#include "platform/engine/Log.h"
#include "platform/input/InputState.h"
#include "platform/input/ScriptInputBackend.h"

#include <gtest/gtest.h>

#include <random>

using namespace kw;

namespace {

class Quiet : public LogHandler {
public:
    void Write(LogLevel, std::string_view, std::string_view, std::string_view) override {}
};

// Damaged copies of a good script: each is refused with its name and a line number, or plays without a crash.
TEST(ScriptFuzz, DamagedScriptsAreRefusedWithFileAndLine) {
    const std::string good = "# taps\n{\"t\": 0.1, \"type\": \"tap\", \"x\": 10, \"y\": 20}\n"
                             "{\"t\": 0.2, \"type\": \"down\", \"x\": 5, \"y\": 5, \"id\": 1}\n"
                             "{\"t\": 0.3, \"type\": \"move\", \"x\": 50, \"y\": 5, \"id\": 1}\n"
                             "{\"t\": 0.4, \"type\": \"up\", \"id\": 1}\n"
                             "{\"t\": 0.5, \"type\": \"key\", \"key\": \"Space\", \"down\": true}\n"
                             "{\"t\": 0.6, \"pause\": true}\n{\"t\": 0.7, \"quit\": true}\n";
    const std::string alphabet = "{}[]\",:0123456789.-eE \n#typekeyxytruefalse";
    auto previous = Log::SetHandler(std::make_shared<Quiet>());
    // The fixed seed gives the same edits on every run, so a failing round can be reproduced.
    std::mt19937 rng(99);
    int played = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        // One to four edits are made per round. The empty check keeps the modulo below from
        // dividing by zero after erasures.
        for (int e = 0, n = 1 + int(rng() % 4); e < n && !text.empty(); ++e) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
            // Erasing near the end is fine: std::string cuts the count at the end of the text.
            case 0: text.erase(at, 1 + rng() % 3); break;
            case 1: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            default: text[at] = alphabet[rng() % alphabet.size()]; break;
            }
        }
        std::string error;
        auto script = ScriptInputBackend::Parse(text, "fuzz.jsonl", error);
        if (!script) {
            ++refused;
            EXPECT_NE(error.find("fuzz.jsonl"), std::string::npos) << error;
            EXPECT_NE(error.find("line "), std::string::npos) << error;
            continue;
        }
        ++played;
        InputState state;
        state.SetScreenSize(540, 960);
        // Sixty frames reach t = 59/60, about 0.98, past the undamaged script's last event at 0.7.
        for (int frame = 0; frame < 60; ++frame) {
            double t = frame / 60.0;
            state.BeginFrame(t);
            script->Poll(state, t);
            state.EndFrame();
        }
    }
    Log::SetHandler(previous);
    // Without these bounds the test would also pass if the parser refused everything or accepted
    // nearly everything.
    EXPECT_GT(played, 0);
    EXPECT_GT(refused, 1000);
}

} // namespace
