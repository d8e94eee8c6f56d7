/*
 * Checks how the argument list becomes an options object or an error text. Good lists are compared
 * field by field. Bad ones must return nothing and leave a message that contains the expected
 * fragment, so the rest of the wording may change without breaking a test. Apart from the first
 * test, each is a table of rows run through one loop, and a new flag rule is usually covered by
 * adding a row.
 */
#include "app/kernelworks/CommandLine.h"

#include <gtest/gtest.h>

using kw::CommandLine;

// All flags go in one call, so this also shows that a flag with a value takes exactly one argument
// and that a switch such as --headless takes none.
TEST(CommandLine, ParsesEveryFlag) {
    std::string err;
    auto c = CommandLine::Parse({"--headless", "--seconds",    "30",    "--frames", "120",      "--seed",
                                 "7",          "--data-dir",   "D",     "--input",  "in.jsonl", "--autotap",
                                 "4@random",   "--screenshot", "o.png", "--report", "r.json",   "--scene",
                                 "1",          "--no-shadows", "--trace-allocations", "a.trace"},
                                err);
    // Has to stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(c) << err;
    EXPECT_TRUE(c->headless);
    EXPECT_FALSE(c->shadows);
    // An empty list is valid and leaves shadows on, so the false above comes from --no-shadows and
    // not from the default.
    EXPECT_TRUE(CommandLine::Parse({}, err)->shadows);
    // The seconds, frames and scene values are optionals, so a run can tell "not given" from zero;
    // the seed and the file names are plain values.
    EXPECT_DOUBLE_EQ(*c->seconds, 30);
    EXPECT_EQ(*c->frames, 120);
    EXPECT_EQ(c->seed, 7u);
    EXPECT_EQ(c->dataDir, "D");
    EXPECT_EQ(c->inputFile, "in.jsonl");
    EXPECT_EQ(c->autotap, "4@random");
    EXPECT_EQ(c->screenshot, "o.png");
    EXPECT_EQ(c->report, "r.json");
    EXPECT_EQ(*c->scene, 1);
    EXPECT_EQ(c->traceAllocations, "a.trace");
}

TEST(CommandLine, WrongFlagsSayWhatWasExpected) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // A value that is itself a flag counts as missing: "--report --headless" asks for a file name.
    // "-1" is still taken as a value and quoted back. The seed 99999999999 is above 4294967295,
    // the largest 32-bit unsigned number. Rows that test a --balance-... value also pass
    // --balance, so that the complaint about its absence cannot hide the one under test.
    const Case cases[] = {
        {{"--bogus"}, "unknown flag \"--bogus\""},
        {{"--seconds"}, "--seconds needs"},
        {{"--seconds", "abc"}, "--seconds needs a number of seconds >= 0, got \"abc\""},
        {{"--seconds", "-1"}, "got \"-1\""},
        {{"--frames", "1.5"}, "--frames needs a whole number"},
        {{"--seed", "99999999999"}, "--seed needs a whole number from 0"},
        {{"--scene", "x"}, "--scene needs a build index"},
        {{"--report", "--headless"}, "--report needs a file name"},
        {{"--trace-allocations"}, "--trace-allocations needs a file name"},
        {{"--balance-seconds", "0", "--balance", "D"}, "--balance-seconds needs a number of seconds > 0"},
        {{"--balance-model", "2"}, "--balance-model needs --balance DIR"},
        {{"--balance-seconds", "60"}, "--balance-seconds needs --balance DIR"},
        {{"--balance-budget", "-1", "--balance", "D"}, "--balance-budget needs a number of seconds > 0"},
        {{"--balance-budget", "60"}, "--balance-budget needs --balance DIR"},
        // A model a child run would refuse minutes later is refused before anything starts.
        {{"--balance", "D", "--balance-model", "100000"},
         "--balance-model auto-tap \"100000\": rate must be"},
        {{"--balance", "D", "--balance-model", "2@x"}, "--balance-model auto-tap \"2@x\""},
        // Two runs of their own: neither is silently dropped.
        {{"--balance", "D", "--events", "E"}, "--events and --balance are runs of their own"},
        {{"--events-html", "F", "--headless", "--flow-check"},
         "--events and --flow-check are runs of their own"},
    };
    // The first argument labels a failure, so a row needs at least one argument.
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(CommandLine::Parse(c.args, err)) << c.args[0];
        EXPECT_NE(err.find(c.message), std::string::npos)
            << "\"" << err << "\" lacks \"" << c.message << "\"";
    }
}

// A list is made of numbers and inclusive ranges joined by commas. "0-5" gives six levels, and
// "2-3,2" gives {2, 3} because the repeated 2 is dropped. A number past 5, a backward range such
// as "3-1" and the empty item after the comma in "1," are refused.
TEST(CommandLine, FlowCheckTakesListsOfStagesAndLevels) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> stages, levels;
        std::string error; // empty when the flags are good
    };
    // Without --stages or --levels the lists stay empty rather than being filled with every
    // number, so code that uses them must treat empty as "not given". In rows with an error the
    // two lists are not looked at.
    const Case cases[] = {
        {{"--headless", "--flow-check"}, {}, {}, ""},
        {{"--headless", "--flow-check", "--stages", "0,3", "--levels", "0-5"},
         {0, 3},
         {0, 1, 2, 3, 4, 5},
         ""},
        {{"--headless", "--flow-check", "--stages", "2-3,2", "--levels", "5"}, {2, 3}, {5}, ""},
        {{"--headless", "--flow-check", "--stages", "6"}, {}, {}, "--stages needs numbers from 0 to 5"},
        {{"--headless", "--flow-check", "--levels", "3-1"}, {}, {}, "--levels needs numbers from 0 to 5"},
        {{"--headless", "--flow-check", "--levels", "1,"}, {}, {}, "--levels needs"},
        {{"--headless", "--flow-check", "--jobs", "0"}, {}, {}, "--jobs needs a whole number from 1"},
        {{"--headless", "--stages", "1"}, {}, {}, "go with --flow-check"},
        {{"--flow-check"}, {}, {}, "add --headless"},
    };
    for (const Case& c : cases) {
        std::string err;
        auto parsed = CommandLine::Parse(c.args, err);
        // The error column picks the branch, so a row with a mistyped empty error would be tested
        // as a good one.
        if (c.error.empty()) {
            ASSERT_TRUE(parsed) << err;
            EXPECT_TRUE(parsed->flowCheck);
            EXPECT_EQ(parsed->flowStages, c.stages);
            EXPECT_EQ(parsed->flowLevels, c.levels);
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_NE(err.find(c.error), std::string::npos)
                << "\"" << err << "\" lacks \"" << c.error << "\"";
        }
    }
}

// The popcorn level is accepted from 0 to 20 and is 0 when not given; the rows sit on both sides
// of the upper limit, 20 and 21. Both flags are refused in a plain headless run, where no check
// would use them.
TEST(CommandLine, FlowCheckTakesAPopcornLevelAndTheFeverForHeavierFlow) {
    struct Case {
        std::vector<std::string> args;
        int popcornLevel;
        bool fever;
        std::string error; // empty when the flags are good
    };
    const Case cases[] = {
        {{"--headless", "--flow-check"}, 0, false, ""},
        {{"--headless", "--flow-check", "--flow-popcorn-level", "10", "--flow-fever"}, 10, true, ""},
        {{"--headless", "--flow-check", "--flow-popcorn-level", "20"}, 20, false, ""},
        // A run of the check gets the fever through the probe's flags.
        {{"--headless", "--flow-probe", "row.json", "--flow-fever"}, 0, true, ""},
        {{"--headless", "--flow-check", "--flow-popcorn-level", "21"}, 0, false, "from 0 to 20"},
        {{"--headless", "--flow-check", "--flow-popcorn-level", "-1"}, 0, false, "from 0 to 20"},
        {{"--headless", "--flow-check", "--flow-popcorn-level", "x"}, 0, false, "got \"x\""},
        {{"--headless", "--flow-popcorn-level", "3"}, 0, false, "go with --flow-check"},
        {{"--headless", "--flow-fever"}, 0, false, "--flow-fever goes with --flow-check"},
    };
    for (const Case& c : cases) {
        std::string err;
        auto parsed = CommandLine::Parse(c.args, err);
        if (c.error.empty()) {
            // Whether the check itself is on is not asserted here, because one good row starts a
            // probe with --flow-probe instead.
            ASSERT_TRUE(parsed) << err;
            EXPECT_EQ(parsed->flowPopcornLevel, c.popcornLevel);
            EXPECT_EQ(parsed->flowFever, c.fever);
        } else {
            // The last argument is the label, since the rows share their first ones and differ at
            // the end.
            EXPECT_FALSE(parsed) << c.args.back();
            EXPECT_NE(err.find(c.error), std::string::npos)
                << "\"" << err << "\" lacks \"" << c.error << "\"";
        }
    }
}
