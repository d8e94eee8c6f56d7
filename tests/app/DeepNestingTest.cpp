// A value nested 65,000 levels deep (a 130 KB file) once overflowed the stack of every loader. Each must now
// refuse it while parsing, with an error naming the file and where the nesting goes too deep.
#include "app/kernelworks/EventBrowser.h"
#include "app/kernelworks/SessionRecorder.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateDocument.h"
#include "platform/input/ScriptInputBackend.h"
#include "platform/save/SaveSerializer.h"
#include "platform/standins/EventStore.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace kw;

namespace {

// 130,000 bytes of well-formed JSON: each bracket is closed, so depth is the only thing a loader
// can object to.
const std::string DEEP = std::string(65000, '[') + std::string(65000, ']');

// The stream closes on return, so the text is on disk before a loader opens the file. Binary mode
// keeps each newline a single byte.
void Write(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

struct DeepRow {
    const char* loader;
    const char* file;
    std::string text;                                         // holds DEEP in a field the loader knows
    std::string where;                                        // the place the error must name
    // The loaders differ in signature and result type, so each row wraps its own call and hands
    // back just the error text. The wrappers use EXPECT, because ASSERT returns without a value
    // and can't be used in a function that returns a string.
    std::function<std::string(const std::string& file)> load; // the error it reports
};

// GoogleTest finds this through the row's namespace when it prints a parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const DeepRow& row, std::ostream* os) {
    *os << row.loader;
}

class DeepNesting : public ::testing::TestWithParam<DeepRow> {};

std::string DeepIn(const char* prefix, const char* suffix) {
    return prefix + DEEP + suffix;
}

} // namespace

TEST(DeepNesting, TheLimitIsExactAndNamesTheByteThatGoesTooDeep) {
    nlohmann::json out;
    const std::string atLimit = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
    // A result that tests true is a fault, so false here means the text was parsed.
    EXPECT_FALSE(ParseJsonText(atLimit, out)) << "a document exactly at the limit is read";
    // Brackets inside strings are text, not nesting.
    const std::string withStrings = "{\"a\": \"[[[{\", \"b\": " + std::string(MAX_JSON_DEPTH, '[') +
                                    std::string(MAX_JSON_DEPTH, ']') + "}";
    auto fault = ParseJsonText(withStrings, out);
    ASSERT_TRUE(fault);
    // The outer object is level 1, so with a limit of 256 the 256th bracket is the first one too
    // deep. The key "b" starts at offset 14 and its value at 14 + 5 = 19, which puts that bracket
    // at 19 + 255 = 274, counted from zero.
    EXPECT_EQ(fault->offset, withStrings.find("\"b\": ") + 5 + MAX_JSON_DEPTH - 1);
    EXPECT_NE(fault->reason.find("nested deeper than 256"), std::string::npos) << fault->reason;
    // A syntax error before the depth is reached is the fault reported.
    fault = ParseJsonText("{\"a\": nul, \"b\": " + DEEP + "}", out);
    ASSERT_TRUE(fault);
    // The broken literal starts at offset 6 and the comma that cuts it short is at 9, well before
    // DEEP begins.
    EXPECT_LT(fault->offset, 12u);
    EXPECT_EQ(fault->reason.find("nested"), std::string::npos) << fault->reason;
}

TEST_P(DeepNesting, IsRefusedWithTheFileAndThePlace) {
    const DeepRow& row = GetParam();
    TempFolder dir;
    const std::string file = dir.File(row.file);
    Write(file, row.text);
    const std::string error = row.load(file);
    EXPECT_NE(error.find(row.file), std::string::npos) << error;
    EXPECT_NE(error.find("nested deeper than 256"), std::string::npos) << error;
    // Columns count from 1, and the enclosing object uses up one level, so the column is the
    // length of the prefix on that line plus 256. For the template row the prefix is 28
    // characters: 28 + 256 = 284.
    EXPECT_NE(error.find(row.where), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << "the error quotes no whole value";
}

INSTANTIATE_TEST_SUITE_P(
    EveryLoader, DeepNesting,
    ::testing::Values(
        DeepRow{"template", "Deep.json", DeepIn("{\"name\": \"x\", \"components\": ", "}"),
                "line 1, column 284",
                [](const std::string& f) {
                    std::string error;
                    EXPECT_FALSE(TemplateDocument::FromFile(f, "Prefab/Deep", error));
                    return error;
                }},
        DeepRow{"scene", "Scene.json", DeepIn("{\"name\": \"s\",\n \"objects\": ", "}"), "line 2, column 268",
                [](const std::string& f) {
                    // The newline in this text checks that columns restart on each line: the
                    // second line has 12 characters before the brackets, and 12 + 256 = 268.
                    std::string error;
                    EXPECT_FALSE(TemplateDocument::SceneFromFile(f, error));
                    return error;
                }},
        DeepRow{"build list", "BuildList.json", DeepIn("{\"scenes\": ", "}"), "line 1, column 267",
                [](const std::string& f) {
                    std::string error;
                    EXPECT_FALSE(SceneManager::LoadBuildList(f, error));
                    return error;
                }},
        DeepRow{"settings document", "TavlinSettings.json",
                DeepIn("{\"type\": \"TavlinSettings\", \"adSettings\": ", "}"), "line 1, column 297",
                [](const std::string& f) {
                    nlohmann::json doc;
                    std::string error;
                    EXPECT_FALSE(Resources::ParseJsonFile(f, doc, error));
                    return error;
                }},
        DeepRow{"input script", "taps.jsonl",
                DeepIn("{\"t\": 0, \"type\": \"tap\", \"x\": 1, \"y\": 1}\n{\"t\": ", "}"),
                "line 2: not valid JSON at column 262",
                [](const std::string& f) {
                    // The first line is a valid tap, so the error has to count lines across the
                    // script but columns within one line: 6 + 256 = 262.
                    std::string error;
                    EXPECT_FALSE(ScriptInputBackend::LoadFile(f, error));
                    return error;
                }},
        DeepRow{"session header", "session.jsonl",
                std::string(SessionRecorder::HEADER_PREFIX) + DeepIn("{\"seed\": ", "}") + "\n", "line 1",
                [](const std::string& f) {
                    std::string error;
                    EXPECT_FALSE(SessionRecorder::ReadHeader(f, error));
                    return error;
                }}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "build
        // list" becomes "build_list". Names must also stay unique within the suite.
        std::string name = info.param.loader;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// The save is the worst case: it would crash at every start, so the backup must load instead.
TEST(DeepNesting, ADeepSaveIsPutAsideAndTheBackupLoads) {
    TempFolder dir;
    const std::string save = dir.File("GameSave.json");
    // Two objects are open before the first bracket, so the 255th bracket is already level 257: 33
    // + 255 = column 288.
    Write(save, DeepIn("{\"GameData\": {\"Max_Stage_Level\": ", "}}"));
    // The backup holds a different field from the save, so the value loaded below can only have
    // come from here.
    Write(save + SaveSerializer::BACKUP_SUFFIX, R"({"GameData": {"Money": 42}})");
    LogCapture log;
    SaveSerializer serializer(save);
    EXPECT_EQ(serializer.Load<nlohmann::json>("GameData", nullptr), (nlohmann::json{{"Money", 42}}));
    const std::string all = log.Joined();
    EXPECT_NE(all.find("GameSave.json' is unusable: nested deeper than 256"), std::string::npos) << all;
    EXPECT_NE(all.find("line 1, column 288"), std::string::npos) << all;
    EXPECT_NE(all.find("loaded the backup"), std::string::npos) << all;
    bool aside = false;
    // Only the start of the name is compared, since whatever follows the dash is not this test's
    // concern. rfind with position 0 matches at the start or not at all.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        aside = aside || e.path().filename().string().rfind("GameSave.json.corrupt-", 0) == 0;
    EXPECT_TRUE(aside) << "the deep file is kept for whoever wants to look at it";
}

// --events reads parameters that another tool wrote; a deep one is unreadable, not a crash.
TEST(DeepNesting, DeepEventParametersAreReportedAsUnreadable) {
    TempFolder dir;
    const std::string file = dir.File("events.db");
    { EventStore make(file); }
    // The store above has already gone out of scope, leaving a file with its events table in
    // place. The row is then written through a plain SQLite connection, as another tool would do
    // it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string insert =
        "PRAGMA ignore_check_constraints = ON; INSERT INTO events(service, name, params, "
        "time) VALUES ('analytics', 'Try', '" +
        DEEP + "', 0)";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    EventStore store(file);
    const auto events = store.Events("analytics");
    // The store hands the row over despite its parameters; it is the summary below that has to
    // report them.
    ASSERT_EQ(events.size(), 1u);
    EventSummary s = EventBrowser::Summarize(events, {}, {});
    ASSERT_EQ(s.skipped.size(), 1u);
    EXPECT_NE(s.skipped[0].find("parameters are not readable JSON"), std::string::npos) << s.skipped[0];
    // The parameters alone are 130,000 characters, so this bound proves they are not quoted in
    // full.
    EXPECT_LT(s.skipped[0].size(), 200u) << s.skipped[0];
}
