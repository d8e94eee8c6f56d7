#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kw;

namespace {

// Used only as an element of a list, so it has no SETTINGS_TYPE of its own.
struct Entry {
    std::string name;
    // The initializer is the default a document gets when it leaves the field out, so changing it
    // changes what such documents mean.
    float weight = 1.0f;
    static void Describe(RecordFields<Entry>& f) {
        f.Field("name", &Entry::name).Field("weight", &Entry::weight);
    }
};

struct Inner {
    // True by default, so a loader that cleared fields left out of the document would be noticed.
    bool initializeOnLoad = true;
    std::string bannerId;
    static void Describe(RecordFields<Inner>& f) {
        f.Field("initializeOnLoad", &Inner::initializeOnLoad).Field("bannerId", &Inner::bannerId);
    }
};

struct Settings {
    static constexpr const char* SETTINGS_TYPE = "TestSettings";
    bool verboseLogging = false;
    Inner inner;
    std::vector<Entry> list;
    static void Describe(RecordFields<Settings>& f) {
        // Nested records and lists are given like plain fields; their own Describe functions
        // supply the fields inside them.
        f.Field("verboseLogging", &Settings::verboseLogging)
            .Field("inner", &Settings::inner)
            .Field("list", &Settings::list);
    }
};

struct Other {
    static constexpr const char* SETTINGS_TYPE = "OtherList";
    int count = 0;
    static void Describe(RecordFields<Other>& f) { f.Field("count", &Other::count); }
};

class SettingsAssetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Get().Reset();
        _previousAssets = Application::assetsPath();
        Application::SetAssetsPath(dir.Path().string());
    }
    void TearDown() override {
        Application::SetAssetsPath(_previousAssets);
        Engine::Get().Reset();
    }
    // Takes a path as the Resources functions use it, relative to the folder and without the
    // extension: "Lists/OtherList" becomes Resources/Lists/OtherList.json.
    void Write(const std::string& resourcePath, const std::string& text) {
        auto file = dir.Path() / "Resources" / (resourcePath + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    TempFolder dir;

  private:
    std::string _previousAssets;
};

} // namespace

TEST_F(SettingsAssetTest, ReadsNestedRecordsAndListsAndKeepsDefaultsForFieldsLeftOut) {
    Write("TestSettings", R"({"type": "TestSettings", "comment": "for people", "verboseLogging": true,
                             "inner": {"bannerId": "b-1", "comment": "also here"},
                             "list": [{"name": "A"}, {"name": "B", "weight": 3}]})");
    // The document carries a "comment" at the top and inside "inner", neither of which is a
    // described field. The load has to accept them, though it refuses other unknown keys.
    auto s = Resources::Load<Settings>("TestSettings");
    ASSERT_NE(s, nullptr) << Resources::LastError();
    EXPECT_TRUE(s->verboseLogging);
    EXPECT_TRUE(s->inner.initializeOnLoad);
    EXPECT_EQ(s->inner.bannerId, "b-1");
    ASSERT_EQ(s->list.size(), 2u);
    // The first entry gives no weight and keeps 1, while the second gives 3, so a default is
    // applied to each element separately.
    EXPECT_EQ(s->list[0].weight, 1.0f);
    EXPECT_EQ(s->list[1].weight, 3.0f);
    // One record per document for the whole process: a change made by one user is seen by the next.
    s->list.pop_back();
    EXPECT_EQ(Resources::Load<Settings>("TestSettings")->list.size(), 1u);
    // Compares pointers and not contents, so the search has to hand out the same record as the
    // load by name.
    EXPECT_EQ(Resources::LoadAll<Settings>("").at(0), s);
}

TEST_F(SettingsAssetTest, LookupsTellNoneOneAndMoreThanOneApart) {
    Write("Prefab/Piece", R"({"name": "Piece", "components": []})"); // a template: no type, passed over
    Write("Lists/OtherList", R"({"type": "OtherList", "count": 2})");
    EXPECT_TRUE(Resources::LoadOne<Settings>("").None());
    EXPECT_FALSE(Resources::LoadOne<Settings>("").Found());

    // Written after a search has already come back empty, so the next search has to notice files
    // added since.
    Write("Deep/Folder/Mine", R"({"type": "TestSettings"})");
    auto one = Resources::LoadOne<Settings>("");
    EXPECT_TRUE(one.Found());
    // The result gives resource paths, without the folder or the extension, in the form Load
    // takes.
    EXPECT_EQ(one.paths, std::vector<std::string>{"Deep/Folder/Mine"});
    EXPECT_TRUE(Resources::LoadOne<Settings>("TestSettings").None()) << "not under that path";
    EXPECT_TRUE(Resources::LoadOne<Settings>("Deep").Found()) << "a folder is searched below";

    Write("TestSettings", R"({"type": "TestSettings", "verboseLogging": true})");
    auto many = Resources::LoadOne<Settings>("");
    EXPECT_TRUE(many.Many());
    // Two matches do not count as found, so a caller cannot pick up one of them by accident; the
    // paths tell which documents compete.
    EXPECT_FALSE(many.Found());
    EXPECT_EQ(many.paths, (std::vector<std::string>{"Deep/Folder/Mine", "TestSettings"}));
    // The document named by the path, and a folder of that name, both count.
    Write("TestSettings/Second", R"({"type": "TestSettings"})");
    EXPECT_EQ(Resources::LoadOne<Settings>("TestSettings").paths,
              (std::vector<std::string>{"TestSettings", "TestSettings/Second"}));
    // Only the document with the matching type is counted, although several settings of another
    // type lie in the same tree.
    EXPECT_EQ(Resources::LoadAll<Other>("").size(), 1u);
}

// Each broken document is refused with an error naming its file and what is wrong, and nothing throws.
TEST_F(SettingsAssetTest, BrokenDocumentsAreReportedWithTheirFile) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"type": "TestSettings", "verboseLogging": )", "malformed JSON"},
        {R"({"type": "TestSettings", "list": [{"weight": 1e400}]})",
         "line 1, column 46: malformed JSON: number overflow"},
        {R"({"type": "TestSettings", "verbose": true})", "unknown field \"verbose\""},
        {R"({"type": "TestSettings", "verboseLogging": "yes"})", "verboseLogging: expected true or false"},
        {R"({"type": "TestSettings", "inner": {"bannerId": 5}})", "inner: bannerId: expected a string"},
        {R"({"type": "TestSettings", "list": {"name": "A"}})", "list: expected a list"},
        {R"({"type": "TestSettings", "list": [{"name": "A", "weight": 1}, {"name": "B", "weight": "x"}]})",
         "list: entry 1 (\"B\"): weight: expected a number"},
        {R"({"type": "OtherList"})", "is a OtherList, not a TestSettings"},
        {R"([1, 2])", "not a settings record"},
        {"\xff\xfe", "malformed JSON"},
    };
    for (const Case& c : cases) {
        Resources::ClearCache();
        Write("Broken", c.text);
        LogCapture capture;
        EXPECT_EQ(Resources::Load<Settings>("Broken"), nullptr) << c.text;
        auto errors = capture.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.text << "\n" << capture.Joined();
        EXPECT_NE(errors[0].message.find("Broken.json"), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find(c.expected), std::string::npos) << errors[0].message;
    }
    // The plain document loader takes the same care.
    Write("Huge", R"({"n": 1e400})");
    {
        LogCapture capture;
        EXPECT_FALSE(Resources::LoadJson("Huge").has_value());
        EXPECT_NE(capture.Joined().find("Huge.json: line 1, column 7: malformed JSON: number overflow"),
                  std::string::npos)
            << capture.Joined();
    }
    LogCapture capture;
    EXPECT_EQ(Resources::Load<Settings>("Missing"), nullptr);
    EXPECT_NE(capture.Joined().find("Missing.json: missing"), std::string::npos) << capture.Joined();
}

TEST_F(SettingsAssetTest, ASearchPassesOverBrokenDocumentsAfterReportingThem) {
    Write("Good", R"({"type": "TestSettings"})");
    // Has the right type but cannot be parsed. If it were counted, the search would have two
    // matches and would not report one as found.
    Write("Bad", R"({"type": "TestSettings", "list": [1e400]})");
    LogCapture capture;
    auto lookup = Resources::LoadOne<Settings>("");
    EXPECT_TRUE(lookup.Found());
    EXPECT_NE(capture.Joined().find("Bad.json"), std::string::npos) << capture.Joined();
    // A path that leads out of the Resources folder finds nothing.
    EXPECT_TRUE(Resources::LoadOne<Settings>("../outside").None());
}
