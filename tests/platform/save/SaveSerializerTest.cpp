/*
 * Checks that named records survive a round trip through a JSON save file, and that a damaged,
 * missing or unwritable file costs as little as possible. The tests work in a temporary folder
 * made by the fixture: they save or plant files there, open a SaveSerializer on them, and compare
 * what Load returns, what lies on disk and which lines LogCapture caught. Order matters
 * throughout: damage is written before the serializer that must cope with it is constructed, and
 * the capture is opened before the step whose lines are counted. A second serializer on the same
 * path is the usual way to see what reached the disk, since the first may answer from memory.
 */
#include "platform/save/SaveSerializer.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

// The defaulted comparison covers all five fields, so one EXPECT_EQ on a loaded record checks the
// whole of it and not just the counter.
struct PlayerRecord {
    std::int64_t counter = 0;
    std::string stage;
    std::vector<int> upgrades;
    double money = 0;
    std::string padding;
    bool operator==(const PlayerRecord&) const = default;
};
// This variant of the macro reads each field with at(), so a field absent from the JSON throws
// instead of keeping its default. The "missing fields" case further down depends on that.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PlayerRecord, counter, stage, upgrades, money, padding)

// Every field depends on the counter, so a record stitched from two saves shows.
PlayerRecord MakeRecord(std::int64_t counter) {
    // For counter 42 this gives "stage-0", upgrades {0, 2, 9}, money 10.5 and 300 times 'q'.
    // Neighbouring counters differ in every field, and quarters are exact in a double, so
    // comparing money after a round trip needs no tolerance.
    PlayerRecord r;
    r.counter = counter;
    r.stage = "stage-" + std::to_string(counter % 7);
    r.upgrades = {int(counter % 3), int(counter % 5), int(counter % 11)};
    r.money = double(counter) * 0.25;
    r.padding = std::string(300, char('a' + counter % 26));
    return r;
}

// Binary mode keeps the bytes as they are, which the offset and byte-for-byte checks need. A file
// that cannot be opened reads as an empty string, not as an error.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file and has it flushed and closed on return, so a serializer constructed
// next sees all of it. The parent folder must exist already.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test its own folder, so files left by one test cannot change the counts another
// makes. TearDown removes the folder with whatever the serializer put beside the save.
class SaveSerializerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kw-save-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in the string's own buffer, so afterwards
        // pattern is the real folder name. A fatal failure here makes GoogleTest skip the test
        // body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _path = (_dir / "save.json").string();
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Finds files whose name starts with the prefix and the corrupt suffix; whatever follows the
    // suffix is left open. A kept backup is therefore found under "save.json.bak" and not under
    // "save.json". Directory order is unspecified, so callers check that there is exactly one
    // before using the first.
    std::vector<fs::path> Aside(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(_dir))
            if (e.path().filename().string().rfind(prefix + SaveSerializer::CORRUPT_SUFFIX, 0) == 0)
                found.push_back(e.path());
        return found;
    }

    fs::path _dir;
    std::string _path;
};

TEST_F(SaveSerializerTest, RecordsRoundTripThroughTheFile) {
    LogCapture log;
    // Neither "data" nor "profile" exists yet, so the first save has to create both folders.
    const std::string nested = (_dir / "data" / "profile" / "save.json").string();
    {
        SaveSerializer save(nested);
        EXPECT_FALSE(save.HasKey("player"));
        // An absent key hands back the caller's fallback. MakeRecord(-1) differs from a default
        // record, so returning an empty one would fail here.
        EXPECT_EQ(save.Load("player", MakeRecord(-1)), MakeRecord(-1));
        ASSERT_TRUE(save.Save("player", MakeRecord(42)));
        ASSERT_TRUE(save.Save("coins", 1234567890123LL));
        // Non-ASCII letters, quotes and a line break all have to survive JSON escaping and come
        // back as the same bytes.
        ASSERT_TRUE(save.Save("name", std::string("K\u00e4rnel \"works\"\n")));
        ASSERT_TRUE(save.Save("doomed", 1));
        // DeleteKey tells whether there was something to delete. No Save follows it, yet the key
        // must be gone for the serializer opened below.
        EXPECT_TRUE(save.DeleteKey("doomed"));
        EXPECT_FALSE(save.DeleteKey("never-there"));
    }
    SaveSerializer again(nested);
    EXPECT_EQ(again.Load("player", PlayerRecord{}), MakeRecord(42));
    EXPECT_EQ(again.Load("coins", 0LL), 1234567890123LL);
    EXPECT_EQ(again.Load("name", std::string()), "K\u00e4rnel \"works\"\n");
    EXPECT_FALSE(again.HasKey("doomed"));
    // A missing file and a missing folder are a fresh start, not a problem worth a line.
    EXPECT_EQ(log.AtLeast(LogLevel::Warning).size(), 0u) << log.Joined();
    // The temporary file used while writing must not be left behind once the saves have succeeded.
    EXPECT_FALSE(fs::exists(nested + SaveSerializer::TEMP_SUFFIX));
}

// Each save turns the former file into the backup: after records 1, 2 and 3 the file holds 3 and
// the backup 2.
TEST_F(SaveSerializerTest, BackupHoldsThePreviousSave) {
    {
        SaveSerializer save(_path);
        ASSERT_TRUE(save.Save("player", MakeRecord(1)));
        EXPECT_FALSE(fs::exists(save.BackupPath())) << "the first save has nothing to back up";
        ASSERT_TRUE(save.Save("player", MakeRecord(2)));
        ASSERT_TRUE(save.Save("player", MakeRecord(3)));
    }
    auto bak = nlohmann::json::parse(ReadText(_path + SaveSerializer::BACKUP_SUFFIX));
    EXPECT_EQ(bak.at("player").get<PlayerRecord>(), MakeRecord(2));

    // Main file gone (someone deleted it): the backup is used, with a warning.
    fs::remove(_path);
    LogCapture log;
    SaveSerializer save(_path);
    EXPECT_EQ(save.Load("player", PlayerRecord{}), MakeRecord(2));
    auto lines = log.AtLeast(LogLevel::Warning);
    // Counts everything from Warning upwards, so an additional error would fail this too.
    ASSERT_EQ(lines.size(), 1u) << log.Joined();
    EXPECT_NE(lines[0].message.find(_path), std::string::npos) << lines[0].message;
}

TEST_F(SaveSerializerTest, UnparsableFileIsKeptAsideAndTheBackupIsUsed) {
    {
        SaveSerializer save(_path);
        ASSERT_TRUE(save.Save("player", MakeRecord(7)));
        ASSERT_TRUE(save.Save("player", MakeRecord(8)));
    }
    // The ']' is on line 3, column 7, byte offset 17.
    const std::string broken = "{\n \"a\": 1,\n \"b\": ]\n}\n";
    WriteText(_path, broken);

    LogCapture log;
    SaveSerializer save(_path);
    // Record 8 was overwritten by the broken text; 7 is what the second save had moved to the
    // backup.
    EXPECT_EQ(save.Load("player", PlayerRecord{}), MakeRecord(7));

    auto aside = Aside("save.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(aside[0]), broken);
    auto errors = log.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << log.Joined();
    const std::string& msg = errors[0].message;
    // The message has to be enough to find everything by hand: the bad file, the place in it, the
    // name it was kept under and the backup used instead. The kept name is only known at run time,
    // so it is taken from the folder.
    for (const std::string& part : {_path, std::string("line 3, column 7"), std::string("byte offset 17"),
                                    aside[0].filename().string(), _path + SaveSerializer::BACKUP_SUFFIX})
        EXPECT_NE(msg.find(part), std::string::npos) << "missing '" << part << "' in: " << msg;

    // Saving afterwards must neither touch the kept file nor replace the good backup with nothing.
    ASSERT_TRUE(save.Save("player", MakeRecord(9)));
    EXPECT_EQ(ReadText(aside[0]), broken);
    // With the broken file moved aside there is no good main file to turn into a backup, so this
    // save leaves record 7 where it was.
    EXPECT_EQ(nlohmann::json::parse(ReadText(_path + SaveSerializer::BACKUP_SUFFIX))
                  .at("player")
                  .get<PlayerRecord>(),
              MakeRecord(7));
    EXPECT_EQ(SaveSerializer(_path).Load("player", PlayerRecord{}), MakeRecord(9));
}

// With neither file usable the serializer starts empty. Both problems go into a single error line,
// which therefore has to name the backup as well as the main file.
TEST_F(SaveSerializerTest, BothFilesBadKeepsBothAsideAndSaysSoLoudly) {
    WriteText(_path, "{\"player\": {\"counter\": 3");
    WriteText(_path + SaveSerializer::BACKUP_SUFFIX, "");
    LogCapture log;
    SaveSerializer save(_path);
    EXPECT_FALSE(save.HasKey("player"));
    EXPECT_EQ(Aside("save.json").size(), 1u);
    EXPECT_EQ(Aside("save.json.bak").size(), 1u);
    auto errors = log.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << log.Joined();
    EXPECT_NE(errors[0].message.find("STARTING WITH NO SAVED RECORDS"), std::string::npos)
        << errors[0].message;
    EXPECT_NE(errors[0].message.find(_path + SaveSerializer::BACKUP_SUFFIX), std::string::npos);
    EXPECT_NE(errors[0].message.find("empty"), std::string::npos);
}

TEST_F(SaveSerializerTest, MalformedFilesNeverCrashAndAreKeptAside) {
    struct Case {
        const char* name;
        // A std::string rather than a C string, because the "binary zeros" case holds zero bytes
        // that would otherwise end the text early.
        std::string text;
        const char* position;
    };
    const Case cases[] = {
        {"empty", "", "line 1, column 1 (byte offset 0)"},
        {"only whitespace", "  \n\n", "line 3, column 1 (byte offset 4)"},
        {"truncated object", "{\"player\": {\"counter\": 3", "line 1, column 25 (byte offset 24)"},
        {"truncated string", "{\"na", "line 1, column 5 (byte offset 4)"},
        {"array at top", "[1, 2, 3]", "line 1, column 1 (byte offset 0)"},
        {"number at top", "\n  42", "line 2, column 3 (byte offset 3)"},
        {"null at top", "null", "line 1, column 1 (byte offset 0)"},
        {"trailing garbage", "{} x", "line 1, column 4 (byte offset 3)"},
        {"not UTF-8", "{\"a\": \"\xff\xfe\"}", "line 1, column 8 (byte offset 7)"},
        {"binary zeros", std::string("{\0\0", 3), "line 1, column 2 (byte offset 1)"},
        // Parses as JSON, but no double holds it: the library throws a different kind of error.
        {"number too large", "{\"player\": {\"counter\": 1e400}}", "line 1, column 24 (byte offset 23)"},
        {"negative number too large", "{\"a\":\n-2e999}", "line 2, column 1 (byte offset 6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder between cases. The file kept aside by the previous case would
        // otherwise be counted again and make two.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        WriteText(_path, c.text);
        LogCapture log;
        SaveSerializer save(_path);
        EXPECT_FALSE(save.HasKey("player"));
        auto errors = log.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << log.Joined();
        EXPECT_NE(errors[0].message.find(_path), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find(c.position), std::string::npos) << errors[0].message;
        auto aside = Aside("save.json");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadText(aside[0]), c.text);
        // A bad file must not block the serializer: it can save straight away.
        EXPECT_TRUE(save.Save("player", MakeRecord(1)));
    }
}

// Here the file is valid JSON and only one record has the wrong shape. The key therefore exists,
// and the failure comes when Load converts the record, not when the file is parsed. That is why
// nothing is moved aside and the file keeps its bytes.
TEST_F(SaveSerializerTest, IllTypedRecordFallsBackAndLeavesTheFileAlone) {
    struct Case {
        const char* name;
        const char* record;
    };
    const Case cases[] = {
        {"string for a number",
         R"({"counter": "seven", "stage": "a", "upgrades": [], "money": 1, "padding": ""})"},
        {"missing fields", R"({"stage": "a"})"},
        {"number for an object", "5"},
        {"null", "null"},
        {"array of the wrong type",
         R"({"counter": 1, "stage": "a", "upgrades": ["x"], "money": 1, "padding": ""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("{\"player\": ") + c.record + ", \"coins\": 12}";
        WriteText(_path, text);
        LogCapture log;
        SaveSerializer save(_path);
        EXPECT_TRUE(save.HasKey("player"));
        // The fallback must come back whole. In the last case counter 1 converts well before "x"
        // fails as an upgrade, so a half-filled record would show up here.
        EXPECT_EQ(save.Load("player", MakeRecord(-5)), MakeRecord(-5));
        EXPECT_EQ(save.Load("coins", 0), 12) << "a bad record must not cost the good ones";
        auto errors = log.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << log.Joined();
        EXPECT_NE(errors[0].message.find(_path), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find("'player'"), std::string::npos) << errors[0].message;
        EXPECT_EQ(ReadText(_path), text);
        EXPECT_TRUE(Aside("save.json").empty());
    }
}

// Two kinds of failure with different outcomes: a value that cannot be written as JSON is
// forgotten, while a good record that could not reach the disk stays in memory.
TEST_F(SaveSerializerTest, FailedSavesReportAndKeepTheLastGoodFile) {
    SaveSerializer save(_path);
    ASSERT_TRUE(save.Save("player", MakeRecord(1)));
    const std::string good = ReadText(_path);

    {
        LogCapture log;
        EXPECT_FALSE(save.Save("name", std::string("\xff\xfe not text")));
        // JSON text must be UTF-8, so this value could never be saved. Keeping it would make every
        // later save of the file fail as well.
        EXPECT_FALSE(save.HasKey("name"));
        ASSERT_EQ(log.AtLeast(LogLevel::Error).size(), 1u) << log.Joined();
        EXPECT_NE(log.Joined().find("'name'"), std::string::npos) << log.Joined();
        EXPECT_EQ(ReadText(_path), good);
    }
    {
        // Its folder is a regular file, so nothing can be written there.
        const std::string blocked = (_dir / "file" / "save.json").string();
        WriteText(_dir / "file", "x");
        LogCapture log;
        SaveSerializer nowhere(blocked);
        EXPECT_FALSE(nowhere.Save("player", MakeRecord(2)));
        // Unlike the bad text above, the record itself is sound, so it stays loadable although the
        // file could not be written.
        EXPECT_EQ(nowhere.Load("player", PlayerRecord{}), MakeRecord(2))
            << "kept in memory for the next save";
        ASSERT_EQ(log.AtLeast(LogLevel::Error).size(), 1u) << log.Joined();
        EXPECT_NE(log.Joined().find(blocked), std::string::npos) << log.Joined();
    }
}

// A folder that refuses every write (read-only, full) must not fill the log with the same line each save.
TEST_F(SaveSerializerTest, RepeatedFailuresAreReportedOnceCountedAndSummarisedWhenSavingWorksAgain) {
    SaveSerializer save(_path);
    ASSERT_TRUE(save.Save("player", MakeRecord(1)));
    // A folder where the temporary file goes refuses the write the same way every time, even for root.
    fs::create_directory(_path + SaveSerializer::TEMP_SUFFIX);
    LogCapture log;
    // Runs from 2 to 300, which is 299 failed saves, the number the summary below must give.
    for (int i = 2; i <= 300; ++i)
        EXPECT_FALSE(save.Save("player", MakeRecord(i)));
    auto errors = log.AtLeast(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << log.Joined();
    EXPECT_NE(errors[0].message.find("folder '" + _dir.string() + "'"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("Is a directory"), std::string::npos) << errors[0].message;
    // A separate serializer reads the disk, where the last good record must be untouched by all
    // the failures.
    EXPECT_EQ(SaveSerializer(_path).Load("player", PlayerRecord{}), MakeRecord(1));

    // Once the folder takes writes again, the next save stores the latest record and says how many failed.
    fs::remove(_path + SaveSerializer::TEMP_SUFFIX);
    ASSERT_TRUE(save.Save("player", MakeRecord(301)));
    EXPECT_EQ(SaveSerializer(_path).Load("player", PlayerRecord{}), MakeRecord(301));
    // Still only the one error from the first failure, so the "works again" line has to be logged
    // at a lower level.
    EXPECT_EQ(log.AtLeast(LogLevel::Error).size(), 1u) << log.Joined();
    EXPECT_NE(log.Joined().find("works again after 299 failed saves"), std::string::npos) << log.Joined();
}

// A child process saves in a loop and reports each completed save through a pipe; it is killed at random
// instants. Whatever the instant, the file must load, hold a whole record, and be no older than the last
// save the child saw complete.
TEST_F(SaveSerializerTest, KillDuringSaveLeavesTheLastCompletedRecord) {
    constexpr int ROUNDS = 60;
    // Seeded differently on each run, so repeated runs try other instants; the trace names the
    // round that failed.
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    std::int64_t completedSaves = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveSerializer save(_path);
            // Carries on from the record the previous round left, so counters keep rising and a
            // file that fell back to an older save is noticed.
            std::int64_t n = save.Load("player", PlayerRecord{}).counter;
            for (;;) {
                ++n;
                // The report goes out only after Save has returned true, so a reported number is
                // already on disk. If the pipe fails, the child exits with 2, which the parent
                // sees as a child that was not killed.
                if (save.Save("player", MakeRecord(n)) && write(fds[1], &n, sizeof n) != sizeof n) _exit(2);
            }
        }
        // The parent must give up its own write end. As long as it is open, the draining loop
        // below would wait for more data instead of reaching the end.
        close(fds[1]);
        // The kill lands at a random instant after the first save of the round, however slow saving is here.
        std::int64_t value = 0;
        const bool started = read(fds[0], &value, sizeof value) == sizeof value;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing changes the files while they are
        // checked.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        ASSERT_TRUE(started) << "the child died before its first save";
        std::int64_t reported = value;
        std::int64_t count = 1;
        // Reports already in the pipe outlive the child. Reading to the end finds the newest one,
        // the lower bound for what the file may hold.
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            reported = value;
            ++count;
        }
        close(fds[0]);
        completedSaves += count;

        LogCapture log;
        SaveSerializer save(_path);
        PlayerRecord loaded = save.Load("player", MakeRecord(-1));
        // Using the backup logs a warning, so an empty log also shows that the main file itself
        // was whole.
        ASSERT_TRUE(log.AtLeast(LogLevel::Warning).empty()) << log.Joined();
        ASSERT_EQ(loaded, MakeRecord(loaded.counter)) << "a record mixed from two saves";
        // If 57 was the last report, the file may hold 57, or 58 when the kill fell between the
        // end of that save and its report. The fallback of -1 would fail here.
        ASSERT_GE(loaded.counter, reported);
        // At most one save can complete after its report was due.
        ASSERT_LE(loaded.counter, reported + 1);
    }
    EXPECT_TRUE(Aside("save.json").empty());
    RecordProperty("completed_saves", std::to_string(completedSaves));
}

// Records of other builds or tools are kept for them, but only so much: a hostile save once grew from 10 KB
// to 50 MB at its first save, because foreign records were rewritten indented (quadratic in their depth).
TEST_F(SaveSerializerTest, ForeignRecordsAreKeptWithinTheLimitAndWrittenCompactly) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string big(SaveSerializer::FOREIGN_RECORDS_LIMIT, 'x');
    // In document order and in sorted key order alike, the oversized record lies between the two
    // small ones. This shows that dropping it does not end the reading of those after it.
    const std::string original = "{\"GameData\": {\"Money\": 1}, \"a_small\": " + deep + ", \"b_big\": \"" +
                                 big + "\", \"c_small\": {\"n\": 2}}";
    WriteText(_path, original);
    LogCapture log;
    // The list names the serializer's own keys; records under other names count as foreign and
    // fall under the limit.
    SaveSerializer save(_path, {"GameData"});
    EXPECT_TRUE(save.HasKey("a_small"));
    EXPECT_TRUE(save.HasKey("c_small")) << "a record after the dropped one still fits";
    EXPECT_FALSE(save.HasKey("b_big"));
    const auto warnings = log.AtLeast(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << log.Joined();
    EXPECT_NE(warnings[0].message.find(_path), std::string::npos) << warnings[0].message;
    EXPECT_NE(warnings[0].message.find("'b_big'"), std::string::npos) << warnings[0].message;
    EXPECT_LT(warnings[0].message.size(), 400u) << "the dropped value is not quoted";

    ASSERT_TRUE(save.Save("GameData", nlohmann::json{{"Money", 2}}));
    const std::string written = ReadText(_path);
    // Indented, the 200-deep record alone would be 80 KB.
    EXPECT_LT(written.size(), 1000u);
    // The 400 brackets must appear as one unbroken run, which any added space or line break would
    // split.
    EXPECT_NE(written.find(deep), std::string::npos) << "kept as it was, compactly";
    EXPECT_EQ(SaveSerializer(_path, {"GameData"}).Load<nlohmann::json>("GameData", nullptr),
              (nlohmann::json{{"Money", 2}}));
    // Without keys of its own a serializer keeps everything (a tool reading someone else's file).
    WriteText(_path, original);
    EXPECT_TRUE(SaveSerializer(_path).HasKey("b_big"));
}

} // namespace
} // namespace kw
