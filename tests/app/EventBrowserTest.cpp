/*
 * Checks how stored events become a summary, and how that summary is shown as text and as a web
 * page. Events built in memory go through Summarize, which takes the analytics events, the
 * attribution events and a table from ad unit to format; Text and Html then work from the result.
 * The last two tests go through the outer layer instead: Run on a missing and a damaged store, and
 * the flags that select the browser.
 */
#include "app/kernelworks/EventBrowser.h"
#include "app/kernelworks/CommandLine.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kw;

namespace {

// Params default to an empty object, not to JSON null, so an event without parameters still has
// the usual shape.
StoredEvent Ev(const std::string& name, nlohmann::json params = nlohmann::json::object()) {
    StoredEvent e;
    e.name = name;
    e.params = std::move(params);
    return e;
}

} // namespace

TEST(EventBrowser, FunnelCountsTriesClearsAndTheMedianPlayTimePerStage) {
    // Try and Clear carry the stage in the value ("Stage 001"), while play time carries it in the
    // key ("1_Stage") with the seconds as text ("30s").
    const std::vector<StoredEvent> analytics = {
        Ev("app_open"),
        Ev("Try", {{"Stage", "Stage 001"}}),
        Ev("Try", {{"Stage", "Stage 001"}}),
        Ev("Stage_PlayTime", {{"1_Stage", "30s"}}),
        Ev("Clear", {{"Stage", "Stage 001"}}),
        Ev("Stage_PlayTime", {{"1_Stage", "10s"}}),
        Ev("Try", {{"Stage", "Stage 002"}}),
        Ev("Stage_PlayTime", {{"2_Stage", "7s"}}),
        Ev("Stage_PlayTime", {{"2_Stage", "4s"}}),
        Ev("Stage_PlayTime", {{"2_Stage", "100s"}}),
        Ev("Try", {{"Stage", "Stage 008"}}), // past the six stages: shown, not dropped
        Ev("RV", {{"Base_RV", "Spawn"}}),
        Ev("RV", {{"Base_RV", "GoldPop"}}),
        Ev("RV", {{"Base_RV", "Spawn"}}),
        // Damaged events are listed, not counted and not fatal.
        Ev("Try", {{"Stage", "Stage x"}}),
        Ev("Clear", nlohmann::json::array()),
        Ev("Stage_PlayTime", {{"Stage", "12"}}),
        Ev("RV", {{"kind", "Spawn"}}),
    };
    EventSummary s = EventBrowser::Summarize(analytics, {}, {});
    // Stage 8 stretches the table to eight rows; stages 3 to 7, which have no events, are filled
    // with zeros.
    ASSERT_EQ(s.stages.size(), 8u);
    struct Row {
        int tries, clears;
        double median;
        size_t reports;
    };
    // Stage 1 has 10 and 30, an even count, so its median is the mean of the two, 20. Stage 2 has
    // 4, 7 and 100: the middle value is 7, where an average would give 37. Without reports the
    // median is 0.
    const Row expected[] = {{2, 1, 20, 2}, {1, 0, 7, 3}, {0, 0, 0, 0}, {0, 0, 0, 0},
                            {0, 0, 0, 0},  {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i + 1));
        EXPECT_EQ(s.stages[i].stage, int(i + 1));
        EXPECT_EQ(s.stages[i].tries, expected[i].tries);
        EXPECT_EQ(s.stages[i].clears, expected[i].clears);
        EXPECT_DOUBLE_EQ(s.stages[i].MedianPlayTime(), expected[i].median);
        EXPECT_EQ(s.stages[i].playTimes.size(), expected[i].reports);
    }
    EXPECT_EQ(s.boosts, (std::map<std::string, int>{{"GoldPop", 1}, {"Spawn", 2}}));
    // The four are a stage that is no number, params that are an array, a play time whose key has
    // no stage number, and a boost without "Base_RV". An unrelated event such as app_open is
    // neither counted nor listed here.
    EXPECT_EQ(s.skipped.size(), 4u);
    const std::string text = EventBrowser::Text(s, "events.db");
    // The spaces are part of the match, so a change of column width in Text fails here.
    EXPECT_NE(text.find("  1            2       1  20 s (of 2)"), std::string::npos) << text;
    EXPECT_NE(text.find("  Spawn            2"), std::string::npos) << text;
    EXPECT_NE(text.find("4 events could not be read"), std::string::npos) << text;
}

TEST(EventBrowser, AdRevenueIsSummedByFormatFromTheRecordOrItsAdUnit) {
    TempFolder dir;
    const std::string settings = dir.File("TavlinSettings.json");
    // Holds units under both platform prefixes, and "delay", which is not an ad unit and must not
    // turn up in the table.
    std::ofstream(settings) << R"({"adSettings": {"AOS_IS_AdUnitID": "u-is", "AOS_RV_AdUnitID": "u-rv",
        "iOS_BN_AdUnitID": "u-bn", "delay": 2}})";
    std::string warning;
    auto formats = EventBrowser::UnitFormats(settings, warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(formats, (std::map<std::string, std::string>{
                           {"u-bn", "banner"}, {"u-is", "interstitial"}, {"u-rv", "rewarded"}}));

    const std::vector<StoredEvent> attribution = {
        Ev("ad_revenue", {{"revenue", 0.01}, {"adUnitId", "u-is"}}),
        Ev("ad_revenue", {{"revenue", 0.02}, {"adUnitId", "u-is"}}),
        Ev("ad_revenue", {{"revenue", 0.5}, {"adUnitId", "u-rv"}}),
        Ev("ad_revenue", {{"revenue", 0.001}, {"adUnitId", "other"}}),
        Ev("ad_revenue", {{"revenue", 0.25}, {"adUnitId", "u-is"}, {"adFormat", "REWARDED"}}),
        Ev("ad_revenue", {{"adUnitId", "u-is"}}), // no revenue: listed as unreadable
        Ev("RV_5"),
    };
    EventSummary s = EventBrowser::Summarize({}, attribution, formats);
    // The unit table decides the format unless the record has its own adFormat: the 0.25 on "u-is"
    // therefore lands in "REWARDED", apart from "rewarded" because the spelling is kept. An
    // unknown unit gets a row of its own, "unit other". That leaves 0.01 + 0.02 for
    // "interstitial".
    ASSERT_EQ(s.ads.size(), 4u);
    EXPECT_EQ(s.ads["interstitial"].impressions, 2);
    EXPECT_DOUBLE_EQ(s.ads["interstitial"].revenue, 0.03);
    EXPECT_EQ(s.ads["rewarded"].impressions, 1);
    EXPECT_EQ(s.ads["REWARDED"].impressions, 1);
    EXPECT_EQ(s.ads["unit other"].impressions, 1);
    EXPECT_EQ(s.skipped.size(), 1u);

    // Overwrites the good file; the three formats read before must not survive the failed read.
    std::ofstream(settings) << "{ damaged";
    formats = EventBrowser::UnitFormats(settings, warning);
    EXPECT_TRUE(formats.empty());
    EXPECT_NE(warning.find(settings), std::string::npos) << warning;
}

TEST(EventBrowser, PageHasAChartPerFigureAndEscapesNames) {
    EventSummary s =
        EventBrowser::Summarize({Ev("RV", {{"Base_RV", "<b>x</b>"}})},
                                {Ev("ad_revenue", {{"revenue", 1.0}, {"adFormat", "INTER"}})}, {});
    const std::string html = EventBrowser::Html(s, "a&b/events.db");
    size_t charts = 0;
    for (size_t p = html.find("<svg"); p != std::string::npos; p = html.find("<svg", p + 1))
        ++charts;
    EXPECT_EQ(charts, 5u); // tries and clears, play time, boosts, impressions, revenue
    // Both checks are needed: the absence of the raw name alone would also hold if the page had
    // dropped the name altogether.
    EXPECT_EQ(html.find("<b>x</b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("a&amp;b/events.db"), std::string::npos);
}

TEST(EventBrowser, AMissingOrDamagedStoreIsReportedNamingTheFile) {
    TempFolder dir;
    CommandLine options;
    options.events = true;
    options.eventsDir = dir.Path().string();
    // Googletest allows one stderr capture at a time, so each capture is fetched before the next
    // one starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(EventBrowser::Run(options), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("there is no event store " + dir.File("events.db")), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("events.db"))); // looking does not create one

    std::ofstream(dir.File("events.db")) << "this is not a database, just some text that is long enough";
    testing::internal::CaptureStderr();
    EXPECT_EQ(EventBrowser::Run(options), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(dir.File("events.db") + " is not a readable event store"), std::string::npos) << err;
}

TEST(EventBrowser, FlagsTakeAnOptionalFolderAndAPageName) {
    struct Case {
        std::vector<std::string> args;
        std::string dir, dataDir, html;
    };
    // The folder after --events is optional, so a following flag such as --data-dir must not be
    // swallowed as its name. A folder given by --data-dir stays in dataDir and leaves eventsDir
    // empty. The last case puts the page name first, so the order of the flags does not matter.
    const Case cases[] = {
        {{"--events"}, "", "", ""},
        {{"--events", "D", "--headless"}, "D", "", ""},
        {{"--events", "--data-dir", "X"}, "", "X", ""},
        {{"--events-html", "p.html", "--events", "D"}, "D", "", "p.html"},
    };
    for (const auto& c : cases) {
        std::string err;
        auto o = CommandLine::Parse(c.args, err);
        ASSERT_TRUE(o) << err;
        EXPECT_TRUE(o->events);
        EXPECT_EQ(o->eventsDir, c.dir);
        EXPECT_EQ(o->dataDir, c.dataDir);
        EXPECT_EQ(o->eventsHtml, c.html);
    }
    // Unlike --events, these flags cannot stand alone: a value that is absent, or is another flag,
    // is an error.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--events-html"}, {"--record"}, {"--record", "--headless"}}) {
        std::string err;
        EXPECT_FALSE(CommandLine::Parse(args, err)) << args[0];
        EXPECT_NE(err.find(args[0] + " needs"), std::string::npos) << err;
    }
    std::string err;
    auto r = CommandLine::Parse({"--record", "s.jsonl", "--seed", "3"}, err);
    ASSERT_TRUE(r) << err;
    EXPECT_EQ(r->record, "s.jsonl");
    EXPECT_TRUE(r->seedGiven);
    // The seed's value alone cannot show whether it was chosen or is the default, hence the
    // separate flag.
    EXPECT_FALSE(CommandLine::Parse({"--record", "s.jsonl"}, err)->seedGiven);
}
