/*
 * Turns the argument list into a CommandLine, or into one error text that tells which flag or
 * value was wrong and what was expected. Parse() works in two steps: a loop takes the arguments
 * from left to right and checks each value by itself, then the checks after the loop hold the
 * flags against each other, so these do not depend on the order in which flags were typed. The
 * number and list helpers refuse a value as a whole rather than keep the part they could read.
 * Usage() is a fixed text that has to be kept in step with the parser by hand.
 */
#include "app/kernelworks/CommandLine.h"

#include "platform/input/AutoTapperSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kw {

namespace {
// The parse has to succeed and also stop exactly at the end of s, so "12x" fails although 12 can
// be read from it. from_chars takes no leading blank or plus sign, and reports a number too large
// for T as an error instead of wrapping. On false, out may already hold a value (12 in the
// example), so callers must drop it.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars for double is in g++ 12; a trailing junk character is refused.
        auto r = std::from_chars(b, e, out);
        // from_chars also reads "inf" and "nan" as doubles. They are refused here because a range
        // test such as s < 0 would let both through.
        return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
    } else {
        auto r = std::from_chars(b, e, out);
        return r.ec == std::errc() && r.ptr == e;
    }
}
// "0,2,5" or "0-5", each number within [lo, hi].
bool ParseList(const std::string& s, int lo, int hi, std::vector<int>& out) {
    // Emptied first, so --stages given twice keeps the later list and not the two joined.
    out.clear();
    size_t start = 0;
    // The comparison is <= because start equals the size after a trailing comma: one more round
    // then reads an empty part, which ParseNumber refuses. So "0," fails, and so does an empty
    // string.
    while (start <= s.size()) {
        const size_t comma = s.find(',', start);
        const std::string part =
            s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t dash = part.find('-');
        int a = 0, b = 0;
        // A part without a dash is a range of one number. With a dash both ends must be readable
        // and in order: "2-4" gives a = 2 and b = 4, "4-2" is refused, and "-1" fails because the
        // text before its dash is empty.
        if (dash == std::string::npos) {
            if (!ParseNumber(part, a)) return false;
            b = a;
        } else if (!ParseNumber(part.substr(0, dash), a) || !ParseNumber(part.substr(dash + 1), b) || b < a) {
            return false;
        }
        // As a <= b holds here, these two tests cover the whole range. They have to come before
        // the loop below, which would otherwise walk and store as many numbers as were asked for,
        // say with 0-2000000000.
        if (a < lo || b > hi) return false;
        // A number named twice is kept once, at its first place: "3,1-4" gives 3, 1, 2, 4.
        for (int v = a; v <= b; ++v)
            if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !out.empty();
}
} // namespace

// The returned text is a string literal, so nobody has to free it. Its defaults and ranges are not
// taken from constants: the seed's default stands in the header and the bounds 0 to 5 in Parse(),
// so a change there needs one here. The defaults of --balance-seconds and --balance-budget are not
// set by the parser, which leaves those fields empty.
const char* CommandLine::Usage() {
    return "usage: kernelworks [flags]\n"
           "  --headless            run without a window, sound or GPU, faster than real time\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frames N            stop after N frames\n"
           "  --seed N              seed of the game's random numbers (default 1)\n"
           "  --data-dir DIR        folder for the save, the log and the event store\n"
           "  --input FILE          play a JSON-lines input script\n"
           "  --autotap RATE[@X,Y]  tap RATE times a second at a screen point (the centre by default);\n"
           "                        RATE@random taps at random points of the screen\n"
           "  --screenshot FILE     write the last frame as a PNG (needs a display or xvfb-run)\n"
           "  --no-shadows          draw without the sun's shadows, for slow machines\n"
           "  --report FILE         write a JSON report of the run\n"
           "  --trace-allocations FILE  write the call stack of each allocation the main thread makes\n"
           "                        after the first 2 seconds, for scripts/allocation_stacks.py\n"
           "  --record FILE         write every input of the session as an input script, and the starting\n"
           "                        save to FILE.save; --input FILE on a copy of it plays the session again\n"
           "  --scene N             open the scene with build index N: 0 the splash, which goes on to\n"
           "                        the game, 1 the game, 2 the sandbox, 3 the ad test\n"
           "  --flow-check          run every stage at every object level headless (120 s each, or\n"
           "                        --seconds) with 4 taps a second and tell where the pieces went\n"
           "                        and how many were plain, pink and blue\n"
           "  --stages LIST         with --flow-check: the stages, e.g. 0,3 or 0-5 (default all)\n"
           "  --levels LIST         with --flow-check: the object levels, e.g. 0,5 (default 0-5)\n"
           "  --jobs N              with --flow-check: runs at a time (default half the cores)\n"
           "  --flow-popcorn-level N  with --flow-check: every run at popcorn level N (default 0)\n"
           "  --flow-fever          with --flow-check: every run keeps the fever going from start to end\n"
           "  --events [DIR]        print the stage funnel, boosts and ads of the event store in DIR\n"
           "                        (else --data-dir, else the default data folder) instead of playing\n"
           "  --events-html FILE    with --events, also write them as a page with charts\n"
           "  --balance DIR         play every tap model headless with a buyer of the cheapest affordable\n"
           "                        upgrade, in parallel, and write DIR/index.html with charts and CSV "
           "files\n"
           "  --balance-seconds S   with --balance, game seconds each model plays at most (default 43200);\n"
           "                        a model stops sooner, 30 s after every stage is open and bought\n"
           "  --balance-budget S    with --balance, wall seconds for all models (default 270): models still\n"
           "                        playing then stop where they are, and the page says so\n"
           "  --balance-model M     with --balance, play only tap model M (an --autotap value, 0 for no\n"
           "                        taps, M/nights for 8 hours away after every hour); may be repeated\n"
           "  --balance-played      with --balance, play every second instead of computing long waits\n"
           "  --balance-sample FILE one model of the report: buy as --balance does, samples to FILE (CSV)\n"
           "  --balance-computed    with --balance-sample, compute long waits for a purchase\n"
           "  --balance-nights      with --balance-sample, leave for 8 hours after every hour of play\n"
           "  --help                this text\n";
}

// Fills a local c and returns it only when every check has passed, so a half-filled CommandLine
// never reaches the caller, even where a value is written into its field before the range test.
// The first fault ends the parse with error set. A flag given twice keeps the later value, except
// --balance-model, which collects its values.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the flag's value and moves i past it, so the loop goes on
        // with the flag after that. An argument that starts with two dashes counts as the next
        // flag: in "--report --headless" the report has no value. A single dash is let through, so
        // -5 gets as far as the number tests. The reference a still names the flag after i has
        // moved, and a null result means error is already set.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--no-shadows") {
            c.shadows = false;
        } else if (a == "--help" || a == "-h") {
            // Does not end the loop: the arguments after it are still checked, and a wrong one
            // still fails the parse.
            c.help = true;
        } else if (a == "--seconds") {
            auto v = value("a number of seconds");
            double s = 0;
            if (!v) return std::nullopt;
            // Zero is allowed here, unlike for the balance times below. The field is an optional,
            // so 0 seconds and no --seconds at all stay apart.
            if (!ParseNumber(*v, s) || s < 0) {
                error = "--seconds needs a number of seconds >= 0, got \"" + *v + "\"";
                return std::nullopt;
            }
            c.seconds = s;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            long long n = 0;
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || n < 0) {
                error = "--frames needs a whole number >= 0, got \"" + *v + "\"";
                return std::nullopt;
            }
            c.frames = n;
        } else if (a == "--seed") {
            auto v = value("a whole number");
            unsigned long long n = 0;
            if (!v) return std::nullopt;
            // Read into a wider type first, so that the range test decides and the cast below
            // loses nothing: 4294967295 passes and 4294967296 is refused. A minus sign already
            // fails in ParseNumber, as from_chars takes none for an unsigned type.
            if (!ParseNumber(*v, n) || n > 0xffffffffull) {
                error = "--seed needs a whole number from 0 to 4294967295, got \"" + *v + "\"";
                return std::nullopt;
            }
            c.seed = unsigned(n);
            // Needed beside the number, since --seed 1 leaves seed at the same value as no flag.
            c.seedGiven = true;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            c.dataDir = *v;
        } else if (a == "--input") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            c.inputFile = *v;
        } else if (a == "--autotap") {
            auto v = value("RATE, RATE@X,Y or RATE@random");
            if (!v) return std::nullopt;
            c.autotap = *v;
        } else if (a == "--screenshot") {
            auto v = value("a PNG file name");
            if (!v) return std::nullopt;
            c.screenshot = *v;
        } else if (a == "--report") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            c.report = *v;
        } else if (a == "--trace-allocations") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            c.traceAllocations = *v;
        } else if (a == "--record") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            c.record = *v;
        } else if (a == "--events") {
            c.events = true;
            // The folder may be left out, so the value helper, which makes a missing value an
            // error, is not used. "--events out" takes out as the folder, "--events --headless"
            // leaves eventsDir empty.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) c.eventsDir = args[++i];
        } else if (a == "--events-html") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            c.eventsHtml = *v;
            // The file name alone is enough to choose the event browser, and the check for two
            // modes below then counts it as --events.
            c.events = true;
        } else if (a == "--balance") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            c.balanceDir = *v;
        } else if (a == "--balance-seconds" || a == "--balance-budget") {
            auto v = value("a number of seconds");
            double s = 0;
            if (!v) return std::nullopt;
            // Both flags share this branch. a still holds the flag that was given, so it goes into
            // the message and picks the field below.
            if (!ParseNumber(*v, s) || s <= 0) {
                error = a + " needs a number of seconds > 0, got \"" + *v + "\"";
                return std::nullopt;
            }
            (a == "--balance-seconds" ? c.balanceSeconds : c.balanceBudget) = s;
        } else if (a == "--balance-model") {
            auto v = value("RATE, RATE@X,Y or RATE@random");
            if (!v) return std::nullopt;
            // Checked here, as --autotap is, rather than by a child run minutes later; "0" is no taps.
            if (std::string why; *v != "0" && !AutoTapperSettings::Parse(*v, why)) {
                error = "--balance-model " + why;
                return std::nullopt;
            }
            // The parse above serves only as a check; the text itself is kept, in the order given.
            c.balanceModels.push_back(*v);
        } else if (a == "--balance-played") {
            c.balancePlayed = true;
        } else if (a == "--balance-computed") {
            c.balanceComputeWaits = true;
        } else if (a == "--balance-nights") {
            c.balanceNights = true;
        } else if (a == "--balance-sample") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            c.balanceSample = *v;
        } else if (a == "--scene") {
            auto v = value("a build index");
            int n = 0;
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || n < 0) {
                error = "--scene needs a build index >= 0, got \"" + *v + "\"";
                return std::nullopt;
            }
            c.scene = n;
        } else if (a == "--flow-check") {
            c.flowCheck = true;
        } else if (a == "--stages" || a == "--levels") {
            auto v = value("a list such as 0,5 or 0-5");
            if (!v) return std::nullopt;
            // Stages and object levels share the bounds 0 to 5, which the error text and Usage()
            // repeat.
            if (!ParseList(*v, 0, 5, a == "--stages" ? c.flowStages : c.flowLevels)) {
                error = a + " needs numbers from 0 to 5 such as 0,5 or 0-5, got \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--jobs") {
            auto v = value("a number of runs");
            if (!v) return std::nullopt;
            // The least value is 1, so a flowJobs of 0 keeps meaning that --jobs was not given,
            // which a check after the loop relies on.
            if (!ParseNumber(*v, c.flowJobs) || c.flowJobs < 1 || c.flowJobs > 64) {
                error = "--jobs needs a whole number from 1 to 64, got \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--flow-popcorn-level") {
            auto v = value("a popcorn level");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, c.flowPopcornLevel) || c.flowPopcornLevel < 0 ||
                c.flowPopcornLevel > MAX_FLOW_POPCORN_LEVEL) {
                error = "--flow-popcorn-level needs a whole number from 0 to " +
                        std::to_string(MAX_FLOW_POPCORN_LEVEL) + ", got \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--flow-fever") {
            c.flowFever = true;
        } else if (a == "--flow-probe") {
            auto v = value("a file for the row");
            if (!v) return std::nullopt;
            c.flowProbe = *v;
        } else {
            // A stray value ends here too, since whatever no flag has taken is compared with the
            // flag names: a bare "5" is an unknown flag.
            error = "unknown flag \"" + a + "\"";
            return std::nullopt;
        }
    }
    // Each of these is a run of its own instead of playing; given two, one would silently not happen.
    const std::pair<bool, const char*> modes[] = {
        {c.events, "--events"}, {!c.balanceDir.empty(), "--balance"}, {c.flowCheck, "--flow-check"}};
    // Collects the names of the modes that are on. With --events and --flow-check it becomes
    // "--events and --flow-check" and count is 2; count++ gives 0 for the first name, which
    // therefore gets no " and " before it.
    std::string given;
    int count = 0;
    for (const auto& [on, flag] : modes)
        if (on) given += (count++ ? " and " : "") + std::string(flag);
    if (count > 1) {
        error = given + " are runs of their own: give one of them";
        return std::nullopt;
    }
    // The message names one flag, the first given in the order tested here: with both
    // --balance-seconds and --balance-model it names --balance-seconds.
    if (c.balanceDir.empty() && (c.balanceSeconds || c.balanceBudget || !c.balanceModels.empty())) {
        error = std::string(c.balanceSeconds  ? "--balance-seconds"
                            : c.balanceBudget ? "--balance-budget"
                                              : "--balance-model") +
                " needs --balance DIR";
        return std::nullopt;
    }
    if (c.balancePlayed && c.balanceDir.empty()) {
        error = "--balance-played needs --balance DIR";
        return std::nullopt;
    }
    // These two change the run that writes samples, so they depend on --balance-sample and not on
    // --balance.
    if ((c.balanceComputeWaits || c.balanceNights) && c.balanceSample.empty()) {
        error = std::string(c.balanceNights ? "--balance-nights" : "--balance-computed") +
                " needs --balance-sample FILE";
        return std::nullopt;
    }
    // A list with entries tells that its flag was given: ParseList never succeeds with an empty
    // one.
    if ((!c.flowStages.empty() || !c.flowLevels.empty() || c.flowJobs || c.flowPopcornLevel) &&
        !c.flowCheck) {
        error = "--stages, --levels, --jobs and --flow-popcorn-level go with --flow-check";
        return std::nullopt;
    }
    // The check hands --flow-fever on to each of its runs, whose probe keeps the fever going.
    if (c.flowFever && !c.flowCheck && c.flowProbe.empty()) {
        error = "--flow-fever goes with --flow-check";
        return std::nullopt;
    }
    // Headless is not switched on silently; the caller has to ask for both.
    if (c.flowCheck && !c.headless) {
        error = "--flow-check runs headless: add --headless";
        return std::nullopt;
    }
    return c;
}

} // namespace kw
