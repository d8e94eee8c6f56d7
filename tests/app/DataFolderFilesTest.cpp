// The data folder's files against what someone may plant there: a link is never followed (its target is
// left as it was), a FIFO never makes the game wait, and what we create is the player's alone.
#include "platform/engine/Application.h"
#include "platform/engine/StderrLogHandler.h"
#include "platform/save/SaveSerializer.h"
#include "platform/standins/EventStore.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace kw;

namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a link target that was deleted fails
// the comparison with "precious" just as an overwritten one does.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One file of the data folder with the way the game uses it. The same row serves both tests, so
// `use` must work whether a link or a FIFO stands at the name.
struct FileRow {
    const char* name;    // the planted name in the data folder
    const char* refusal; // what the error says, or "" where the planted thing is simply replaced
    // Uses the file as the game does; returns the error it reported.
    std::function<std::string(const TempFolder& dir)> use;
};

// Joins the messages of warnings and worse, one per line; an empty result means that nothing was
// reported.
std::string Errors(const LogCapture& log) {
    std::string all;
    for (const auto& l : log.AtLeast(LogLevel::Warning))
        all += l.message + "\n";
    return all;
}

// Each action expects its user to carry on despite the planted file: the save still succeeds, the
// log handler still accepts lines, and the event store counts from memory.
const FileRow ROWS[] = {
    {"GameSave.json.tmp", "",
     [](const TempFolder& dir) {
         // Declared before the object under test, so that messages logged by its constructor are
         // captured too.
         LogCapture log;
         SaveSerializer save(dir.File("GameSave.json"));
         EXPECT_TRUE(save.Save("GameData", nlohmann::json{{"Money", 5}}));
         return Errors(log);
     }},
    {"GameSave.json", "GameSave.json' is unusable: it is ",
     [](const TempFolder& dir) {
         LogCapture log;
         SaveSerializer save(dir.File("GameSave.json"));
         // Nothing can be loaded through the planted file, so the key is absent; the save after it
         // must still succeed.
         EXPECT_FALSE(save.HasKey("GameData"));
         EXPECT_TRUE(save.Save("GameData", nlohmann::json{{"Money", 5}}));
         return Errors(log);
     }},
    {"kernelworks.log", "",
     [](const TempFolder& dir) {
         StderrLogHandler handler;
         handler.SetEchoToStderr(false);
         // The refusal shows in the return value here, so the row has no error text to compare.
         // The write that follows must cope with having no open file.
         EXPECT_FALSE(handler.OpenFile(dir.File("kernelworks.log")));
         handler.Write(LogLevel::Message, "Test", "a line", "");
         return std::string();
     }},
    {"events.db", "event database '",
     [](const TempFolder& dir) {
         LogCapture log;
         EventStore store(dir.File("events.db"));
         // The refused file shows as a store that is not persistent, which still has to record and
         // count within this run.
         EXPECT_FALSE(store.IsPersistent());
         store.Record("analytics", "Try", {{"stage", "Stage 1"}});
         EXPECT_EQ(store.Count("analytics", "Try"), 1) << "kept in memory";
         return Errors(log);
     }},
};

class PlantedFile : public ::testing::TestWithParam<FileRow> {
  protected:
    // A signal ends the test binary rather than a hang of the whole suite.
    void SetUp() override { alarm(20); }
    // Cancels the pending alarm; left running, it would end the process during some later test.
    void TearDown() override { alarm(0); }
};

// GoogleTest finds this overload through the namespace of FileRow and prints the file name in
// failures instead of the raw bytes of the struct.
void PrintTo(const FileRow& row, std::ostream* os) {
    *os << row.name;
}

} // namespace

TEST_P(PlantedFile, ALinkIsNeverFollowed) {
    const FileRow& row = GetParam();
    // The target lives in a second folder, outside the data folder, as a player's own file would.
    TempFolder dir, elsewhere;
    const fs::path target = elsewhere.Path() / "precious.txt";
    std::ofstream(target) << "precious";
    fs::create_symlink(target, dir.Path() / row.name);
    const std::string errors = row.use(dir);
    EXPECT_EQ(ReadText(target), "precious") << "the link's target was written";
    // Tests the first character, which is the terminating zero for an empty refusal, so such rows
    // check just the target's content.
    if (*row.refusal) {
        EXPECT_NE(errors.find(row.refusal), std::string::npos) << errors;
        EXPECT_NE(errors.find("symbolic link"), std::string::npos) << errors;
    }
}

TEST_P(PlantedFile, AFifoNeverBlocks) {
    const FileRow& row = GetParam();
    TempFolder dir;
    // Nobody opens the other end, so a plain blocking open for reading or writing would wait here
    // until the alarm ends the process.
    ASSERT_EQ(mkfifo((dir.Path() / row.name).c_str(), 0600), 0);
    const std::string errors = row.use(dir);
    if (*row.refusal) {
        EXPECT_NE(errors.find(row.refusal), std::string::npos) << errors;
        EXPECT_NE(errors.find("FIFO"), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(DataFolder, PlantedFile, ::testing::ValuesIn(ROWS), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest allows only letters, digits and underscores in these names, so
    // "GameSave.json.tmp" becomes "GameSave_json_tmp". The names must also stay distinct after the
    // replacement.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(DataFolderModes, TheFolderIs0700AndItsFiles0600WhateverTheUmask) {
    TempFolder root;
    // With no umask the modes found are the ones the code asked for; a usual 022 or 077 would
    // clear bits and could hide a request that is too wide.
    const mode_t previous = umask(0);
    // Neither "new" nor the folder inside it exists yet, so the call has to create the whole path.
    const std::string data = (root.Path() / "new" / "kernelworks").string();
    ASSERT_TRUE(Application::SetPersistentDataPath(data));
    {
        SaveSerializer save(data + "/GameSave.json");
        ASSERT_TRUE(save.Save("GameData", nlohmann::json{{"Money", 1}}));
        ASSERT_TRUE(save.Save("GameData", nlohmann::json{{"Money", 2}})); // and a backup
        StderrLogHandler log;
        log.SetEchoToStderr(false);
        ASSERT_TRUE(log.OpenFile(data + "/kernelworks.log"));
        log.Write(LogLevel::Message, "Test", "a line", "");
        EventStore events(data + "/events.db");
        ASSERT_TRUE(events.IsPersistent());
        events.Record("analytics", "Try", {{"stage", "Stage 1"}});
        // Keeps the nine permission bits and drops the file type, so folders and files compare
        // with plain octal values.
        auto mode = [](const fs::path& p) {
            struct stat info {};
            EXPECT_EQ(stat(p.c_str(), &info), 0) << p;
            return info.st_mode & 0777;
        };
        EXPECT_EQ(mode(data), 0700u);
        // Walks whatever was created, including the save's backup and the database's side files,
        // so a new file in the folder is checked without being listed here.
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(mode(e.path()), 0600u) << e.path().filename();
        // SQLite normally removes the write-ahead log when the last connection closes, so this
        // check and the walk above must run while the store is still open in this block.
        EXPECT_TRUE(fs::exists(data + "/events.db-wal")) << "the store's own files are checked too";
    }
    // The umask belongs to the whole process, so it is put back for the tests that run after this
    // one.
    umask(previous);
}
