/*
 * Checks the balance report on small made-up data: reading sample rows from a CSV file into a
 * model, wording the answer about when stage 6 is reached, and marking six targets as met or
 * missed. The reading tests write their files to the temporary folder first. The target test skips
 * files and builds its models in memory, so each case differs from a good game in one unlock time,
 * buying pace or end of play. Texts are matched by fragments, apart from one whole answer
 * sentence.
 */
#include "app/kernelworks/BalanceReport.h"
#include "app/kernelworks/BalanceBuyer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using kw::BalanceReport;

namespace {

// The process id in the name keeps test processes running side by side off each other's files.
// Within one process the same name is overwritten, so a caller must read its file before writing
// the next.
std::string WriteFile(const std::string& name, const std::string& text) {
    const auto path =
        std::filesystem::temp_directory_path() / ("kw_balance_" + std::to_string(::getpid()) + name);
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the path is handed out.
    std::ofstream(path) << text;
    return path.string();
}

// Taken from the buyer's own constant, so the reader is tested against the header text defined
// there; the rows below still spell out their eleven columns by hand.
const std::string HEADER = std::string(kw::BalanceBuyer::CSV_HEADER) + "\n";

} // namespace

// Stage n has its time at index n - 1. The second column goes 1, 1, 3, 3, so stage 1 opens at 0 s,
// stages 2 and 3 both at 2 s, and stage 4 keeps an empty optional.
TEST(BalanceReport, UnlockTimesAreTheFirstRowShowingEachStage) {
    BalanceReport::Model m;
    m.autotap = "2";
    m.name = BalanceReport::ModelName("2");
    std::string err;
    ASSERT_TRUE(BalanceReport::ReadSamples(WriteFile("ok.csv", HEADER + "0,1,1,0,0,0,0,0,0,0,0\n"
                                                                        "1,1,1,5,5,1,0,0,1,0,0\n"
                                                                        "2,3,3,0,9,0,0,0,4,0,0\n"
                                                                        "3,3,3,2,2,0,0,0,4,0,0\n"),
                                           m, err))
        << err;
    // Must hold before the answers are checked: the last row's 3 s is the play time they quote.
    ASSERT_EQ(m.samples.size(), 4u);
    // Two stages in one second: both are first seen on the same row.
    EXPECT_EQ(m.unlockedAt[0], 0.0);
    EXPECT_EQ(m.unlockedAt[1], 2.0);
    EXPECT_EQ(m.unlockedAt[2], 2.0);
    EXPECT_FALSE(m.unlockedAt[3]);
    EXPECT_NE(BalanceReport::Answer({m}, 3).find("does not reach stage 6 within 3 s"), std::string::npos);
    // Cut short by the report's budget: the answer gives the time actually played and says why, not the cap.
    m.cutByBudget = true;
    EXPECT_NE(
        BalanceReport::Answer({m}, 1800).find("does not reach stage 6 within 3 s of play (the report's "
                                              "time budget ended the run there): by then stage 3 is open"),
        std::string::npos)
        << BalanceReport::Answer({m}, 1800);
    // Cleared because the same model is read into again below, and the next answer must be that of
    // a run that was not cut.
    m.cutByBudget = false;

    // The jump from stage 1 to stage 6 at 3725 s gives an hour, a minute and a second part to
    // format: 3600 + 2 × 60 + 5, hence "1 h 02 min 05 s" with the smaller parts padded to two
    // digits.
    ASSERT_TRUE(BalanceReport::ReadSamples(WriteFile("six.csv", HEADER + "0,1,1,0,0,0,0,0,0,0,0\n"
                                                                         "3725,6,6,0,0,0,0,0,9,0,0\n"),
                                           m, err));
    EXPECT_EQ(BalanceReport::Answer({m}, 4000),
              "A player who taps twice a second (2 centre) and buys the "
              "cheapest affordable upgrade reaches stage 6 after 1 h 02 min 05 s "
              "of play.");
}

TEST(BalanceReport, DamagedSamplesNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", ":1: not the balance samples' header"},
        {"seconds,money\n0,1\n", ":1: not the balance samples' header"},
        {HEADER, ": no sample rows"},
        {HEADER + "0,1,1,0,0,0,0,0,0,0,0\n1,1,1,x,0,0,0,0,0,0,0\n", ":3: not a sample row"},
        {HEADER + "0,7,1,0,0,0,0,0,0,0,0\n", ":2: not a sample row"},
        {HEADER + "5,1,1,0,0,0,0,0,0,0,0\n4,1,1,0,0,0,0,0,0,0,0\n", ":3: not a sample row"},
    };
    for (const Case& c : cases) {
        const std::string file = WriteFile("bad.csv", c.text);
        BalanceReport::Model m;
        std::string err;
        EXPECT_FALSE(BalanceReport::ReadSamples(file, m, err)) << c.text;
        // The path is part of the expected text, which proves that the message names the file as
        // well as the line.
        EXPECT_NE(err.find(file + c.message), std::string::npos) << err;
    }
    BalanceReport::Model m;
    std::string err;
    EXPECT_FALSE(BalanceReport::ReadSamples("/nonexistent/samples.csv", m, err));
    EXPECT_NE(err.find("/nonexistent/samples.csv: cannot be read"), std::string::npos) << err;
}

namespace {

// A model whose rows buy a level every `every` seconds through the first hour and end at `end`.
BalanceReport::Model Played(const std::string& autotap, std::array<std::optional<double>, 6> unlocked,
                            std::optional<double> allBought, double every, double end) {
    BalanceReport::Model m;
    m.autotap = autotap;
    m.name = BalanceReport::ModelName(autotap);
    m.unlockedAt = unlocked;
    m.allBoughtAt = allBought;
    // One sample per second with both ends included, so an end of 18030 gives 18031 samples.
    for (double t = 0; t <= end; t += 1) {
        BalanceReport::Sample s;
        s.seconds = t;
        // The cast drops the fraction, so with `every` at 60 the count rises at 60 s, 120 s and so
        // on, which makes the longest wait between purchases equal to `every`.
        s.upgradesBought = (long long)(t / every);
        // Ten levels stay open until the all-bought time; a model without that time ends with ten,
        // which the "not all bought" case looks for.
        s.levelsLeft = allBought && t >= *allBought ? 0 : 10;
        m.samples.push_back(s);
    }
    return m;
}

} // namespace

TEST(BalanceReport, TargetsAreMarkedFromTheModelsTheyNameAndSayWhy) {
    // The stages last 120, 480, 1200, 2200 and 5000 s, each longer than the one before, so this
    // set meets the growth target.
    const std::array<std::optional<double>, 6> good{0.0, 120.0, 600.0, 1800.0, 4000.0, 9000.0};
    struct Case {
        const char* name;
        std::vector<BalanceReport::Model> models;
        std::array<bool, 6> pass; // first, sixth, longer, gap, pays, all bought
        const char* shows;        // in the failing target's measured text
    };
    auto flat = [](std::array<std::optional<double>, 6> u) { return u; };
    // A no-taps player who never gets to stage 6: the report can then compare only with the end of
    // play, as a lower bound.
    const std::array<std::optional<double>, 6> never{0.0, 1.0, {}, {}, {}, {}};
    std::array<std::optional<double>, 6> late = good, unordered = good;
    // 200 s is the "3 min 20 s" expected below.
    late[1] = 200.0;
    unordered[3] = 3000.0; // stage 3 takes 2400 s, stage 4 only 1000 s
    // The pays target divides the no-taps time to stage 6 by the tapping player's 9000 s. 30000 s
    // gives 3.33 and passes, 20000 s gives 2.22 and fails, and a run that ends at 43200 s without
    // stage 6 passes as more than 4.80. The all-bought target has an upper limit too: 18000 s
    // passes, while 30000 s fails although everything was bought.
    const Case cases[] = {
        {"all met",
         {Played("2", good, 18000.0, 60, 18030),
          Played("0", flat({0.0, 1.0, 2.0, 3.0, 4.0, 30000.0}), {}, 60, 30030)},
         {true, true, true, true, true, true},
         ""},
        {"slow first unlock",
         {Played("2", late, 18000.0, 60, 18030), Played("0", never, {}, 60, 43200)},
         {false, true, true, true, true, true},
         "3 min 20 s"},
        {"a stage shorter than the one before",
         {Played("2", unordered, 18000.0, 60, 18030), Played("0", never, {}, 60, 43200)},
         {true, true, false, true, true, true},
         "stage 4 16 min 40 s"},
        {"a two-minute wait",
         {Played("2", good, 18000.0, 120, 18030), Played("0", never, {}, 60, 43200)},
         {true, true, true, false, true, true},
         "longest wait 2 min 00 s"},
        {"no taps too close",
         {Played("2", good, 18000.0, 60, 18030),
          Played("0", flat({0.0, 1.0, 2.0, 3.0, 4.0, 20000.0}), {}, 60, 20030)},
         {true, true, true, true, false, true},
         "2.22 ×"},
        {"not all bought",
         {Played("2", good, {}, 60, 43200), Played("0", never, {}, 60, 43200)},
         {true, true, true, true, true, false},
         "10 levels left"},
        {"no taps never there",
         {Played("2", good, 30000.0, 60, 30030), Played("0", never, {}, 60, 43200)},
         {true, true, true, true, true, false},
         "more than 4.80 ×"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto targets = BalanceReport::Targets(c.models);
        // Stops the case here if the count is off, since the loop indexes the six expected results
        // by target position.
        ASSERT_EQ(targets.size(), 6u);
        std::string texts;
        for (size_t i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(targets[i].pass, c.pass[i]) << targets[i].goal << ": " << targets[i].measured;
            texts += targets[i].measured + "\n";
        }
        // The search covers the texts of all six targets, so a case can also check the wording of
        // one that passes; the empty string of "all met" matches anything.
        EXPECT_NE(texts.find(c.shows), std::string::npos) << texts;
    }
    // Without the models they name, targets fail and say so rather than pass on nothing.
    for (const auto& t : BalanceReport::Targets({Played("4", good, 18000.0, 60, 18030)}))
        EXPECT_FALSE(t.pass) << t.goal << ": " << t.measured;
}
