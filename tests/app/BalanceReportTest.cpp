/*
 * Feeds hand-written balance samples to the report's reader and checks the model it fills and the
 * sentence built from that model. Samples go through real files in the temporary folder, since
 * ReadSamples takes a path and its errors must name it. Answer then works on the model alone, so a
 * test can change a flag or the time cap and ask again without reading anew.
 */
#include "app/kernelworks/BalanceBuyer.h"
#include "app/kernelworks/BalanceReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using kw::BalanceReport;

namespace {

std::string WriteFile(const std::string& name, const std::string& text) {
    // The process id keeps test programs that run at the same time from overwriting each other's
    // files.
    const auto path = std::filesystem::temp_directory_path() / ("kw_balance_" + std::to_string(::getpid()) + name);
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is handed to the reader.
    std::ofstream(path) << text;
    return path.string();
}

// Built from the program's own constant: a change of columns there reaches this first line but not
// the rows below, which must then be edited by hand.
const std::string HEADER = std::string(kw::BalanceBuyer::CSV_HEADER) + "\n";

} // namespace

TEST(BalanceReport, UnlockTimesAreTheFirstRowShowingEachStage) {
    BalanceReport::Model m{"2", BalanceReport::ModelName("2"), {}, {}};
    std::string err;
    ASSERT_TRUE(BalanceReport::ReadSamples(WriteFile("ok.csv", HEADER + "0,1,1,0,0,0,0,0,0\n"
                                                                        "1,1,1,5,5,1,0,0,1\n"
                                                                        "2,3,3,0,9,0,0,0,4\n"
                                                                        "3,3,3,2,2,0,0,0,4\n"),
                                           m, err))
        << err;
    ASSERT_EQ(m.samples.size(), 4u);
    // Two stages in one second: both are first seen on the same row.
    EXPECT_EQ(m.unlockedAt[0], 0.0);
    // Index 1 stands for stage 2. The rows go from 1 at second 1 straight to 3 at second 2, so
    // indexes 1 and 2 both hold 2.0, and index 3 stays empty.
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
    m.cutByBudget = false;

    ASSERT_TRUE(BalanceReport::ReadSamples(WriteFile("six.csv", HEADER + "0,1,1,0,0,0,0,0,0\n"
                                                                          "3725,6,6,0,0,0,0,0,9\n"),
                                           m, err));
    // 3725 s is 3600 + 2 * 60 + 5, and the minutes and seconds are padded to two digits.
    EXPECT_EQ(BalanceReport::Answer({m}, 4000), "A player who taps twice a second (2 centre) and buys the "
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
        {HEADER + "0,1,1,0,0,0,0,0,0\n1,1,1,x,0,0,0,0,0\n", ":3: not a sample row"},
        {HEADER + "0,7,1,0,0,0,0,0,0\n", ":2: not a sample row"},
        {HEADER + "5,1,1,0,0,0,0,0,0\n4,1,1,0,0,0,0,0,0\n", ":3: not a sample row"},
    };
    for (const Case& c : cases) {
        const std::string file = WriteFile("bad.csv", c.text);
        BalanceReport::Model m;
        std::string err;
        EXPECT_FALSE(BalanceReport::ReadSamples(file, m, err)) << c.text;
        EXPECT_NE(err.find(file + c.message), std::string::npos) << err;
    }
    BalanceReport::Model m;
    std::string err;
    EXPECT_FALSE(BalanceReport::ReadSamples("/nonexistent/samples.csv", m, err));
    EXPECT_NE(err.find("/nonexistent/samples.csv: cannot be read"), std::string::npos) << err;
}
