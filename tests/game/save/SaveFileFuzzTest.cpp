#include "game/save/GameData.h"
#include "platform/engine/Log.h"
#include "platform/save/SaveSerializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Counts errors so a refusal can be told from a silent reset.
class Counting : public kw::LogHandler {
public:
    int errors = 0;
    void Write(kw::LogLevel level, std::string_view, std::string_view, std::string_view) override {
        if (level >= kw::LogLevel::Error) ++errors;
    }
};

// A save file broken on disk never crashes the load and never silently resets: the error is logged and the
// backup's record comes back.
TEST(SaveFileFuzz, DamagedSaveFallsBackToTheBackupOrSaysWhy) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kw_savefuzz_" + std::to_string(::getpid()));
    std::mt19937 rng(7);
    const std::string alphabet = "{}[]\",:0123456789.-eE truefalsnul";
    auto counting = std::make_shared<Counting>();
    auto previous = kw::Log::SetHandler(counting);
    int broken = 0;
    for (int round = 0; round < 400; ++round) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string file = (dir / "GameSave.json").string();
        game::GameData older, newer;
        older.Money = 111;
        newer.Money = 222;
        {
            kw::SaveSerializer s(file);
            ASSERT_TRUE(s.Save("GameData", older));
            ASSERT_TRUE(s.Save("GameData", newer)); // the backup now holds the older record
        }
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (int e = 0, n = 1 + int(rng() % 3); e < n && !text.empty(); ++e) {
            size_t at = rng() % text.size();
            if (rng() % 2)
                text.erase(at, 1 + rng() % 4);
            else
                text[at] = alphabet[rng() % alphabet.size()];
        }
        std::ofstream(file, std::ios::trunc) << text;
        counting->errors = 0;
        kw::SaveSerializer s(file);
        game::GameData fallback;
        fallback.Money = -1;
        game::GameData got = s.Load("GameData", fallback);
        // Damage that leaves valid JSON is just another record; damage that breaks the file must be
        // reported and the backup's record used.
        if (nlohmann::json::accept(text)) continue;
        ++broken;
        EXPECT_EQ(got.Money, 111) << "round " << round << ": " << text;
        EXPECT_GT(counting->errors, 0) << "round " << round;
    }
    kw::Log::SetHandler(previous);
    fs::remove_all(dir);
    EXPECT_GT(broken, 200);
}

} // namespace
