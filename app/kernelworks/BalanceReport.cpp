/*
 * Starts one headless child process per tap model, waits for them within a wall-time budget, and
 * turns the CSV file each leaves behind into an HTML page, two summary CSV files and a
 * one-sentence answer on stdout. Run drives the sequence: StartOrder decides who gets a core
 * first, ReadSamples fills each Model from its file, then Targets, Answer and Html work from the
 * filled models without changing them. Those last three read samples.back(), so they need models
 * that passed ReadSamples, which refuses a file without rows. The model string, such as "2@random"
 * or "2/nights", is the key throughout: file names, data folders, child arguments and display
 * names derive from it.
 */
#include "app/kernelworks/BalanceReport.h"

#include "app/kernelworks/BalanceBuyer.h"
#include "app/kernelworks/ChildProcess.h"
#include "app/kernelworks/ProgressBar.h"
#include "app/kernelworks/SvgChart.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace kw {

namespace fs = std::filesystem;

namespace {

// 0 taps, then 2, 4 and 8 a second at the centre and at random points, and 2 at the centre with nights away.
const std::vector<std::string> STANDARD_MODELS = {"0",        "2",        "4",        "8",
                                                  "2@random", "4@random", "8@random", "2/nights"};
constexpr const char* NIGHTS = "/nights";

// The taps of a model, without its nights.
std::string Taps(const std::string& model) {
    // Without a slash, find gives npos and substr returns the whole string, so "2" stays "2" and
    // "2/nights" becomes "2".
    return model.substr(0, model.find('/'));
}
bool HasNights(const std::string& model) {
    // The size test comes first because the subtraction in the compare is unsigned and would wrap
    // for a short string. It is strict, so the bare suffix with no taps before it does not count.
    return model.size() > std::strlen(NIGHTS) &&
           model.compare(model.size() - std::strlen(NIGHTS), std::string::npos, NIGHTS) == 0;
}
// Points per drawn line: enough for the eye, small enough for a page that opens at once.
constexpr size_t POINTS_PER_LINE = 360;

// Makes a model usable as a file or folder name: "2" gives "2-centre", "2@random" gives
// "2-random", and "2@10,20/nights" gives "2-10-20-nights". Run uses it for the data folder and,
// through SampleFile, for the samples.
std::string Slug(const std::string& model) {
    const std::string autotap = Taps(model);
    std::string s;
    for (char c : autotap)
        s += std::isalnum(static_cast<unsigned char>(c)) || c == '.' ? c : '-';
    if (autotap.find('@') == std::string::npos && autotap != "0") s += "-centre";
    if (HasNights(model)) s += "-nights";
    return s;
}

// Takes the whole model, nights included, so "2" and "2/nights" get different files. The child is
// told to write to this name and the report reads it back, deletes it and links to it, so all of
// these must go through here.
std::string SampleFile(const std::string& autotap) {
    return "samples-" + Slug(autotap) + ".csv";
}

// stod stops at the first character that is not part of the number, so "2/nights" gives 2 without
// going through Taps. Text that does not start with a number gives -1, which Run takes as a
// malformed model.
double RateOf(const std::string& autotap) {
    try {
        return std::stod(autotap.substr(0, autotap.find('@')));
    } catch (...) {
        return -1;
    }
}

std::string Duration(double seconds) {
    // Rounding comes before the choice of format, so 59.6 is shown as "1 min 00 s" and not as "60
    // s". 3725 gives "1 h 02 min 05 s".
    const long long s = std::llround(seconds);
    char buf[48];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld h %02lld min %02lld s", s / 3600, s / 60 % 60, s % 60);
    else if (s >= 60)
        std::snprintf(buf, sizeof buf, "%lld min %02lld s", s / 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld s", s);
    return buf;
}

// One value per bucket of the run: the mean (income) or the last (money, levels) of its rows.
std::vector<std::pair<double, double>> Downsample(const std::vector<BalanceReport::Sample>& rows,
                                                  double (*value)(const BalanceReport::Sample&), bool mean) {
    std::vector<std::pair<double, double>> out;
    if (rows.empty()) return out;
    // Rows per bucket, rounded up so that the line never exceeds POINTS_PER_LINE: 43200 rows give
    // buckets of 120 and 360 points, while 361 rows give buckets of 2 and 181 points.
    const size_t per = std::max<size_t>(1, (rows.size() + POINTS_PER_LINE - 1) / POINTS_PER_LINE);
    for (size_t i = 0; i < rows.size(); i += per) {
        // The last bucket may hold fewer rows than the others, which is why the mean divides by
        // end - i and not by per.
        const size_t end = std::min(rows.size(), i + per);
        double sum = 0;
        for (size_t k = i; k < end; ++k)
            sum += value(rows[k]);
        // The point sits at the time of the bucket's last row, in minutes, so a line ends exactly
        // where its run ends.
        out.emplace_back(rows[end - 1].seconds / 60.0, mean ? sum / double(end - i) : value(rows[end - 1]));
    }
    return out;
}

// A running process and the index of its model in Run's vector. The index holds because that
// vector is not reordered until every child has been waited for.
struct Child {
    size_t model;
    pid_t pid;
};

// Rows written so far (the header not counted), for the progress bar.
size_t RowsWritten(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    size_t lines = 0;
    char buf[65536];
    // The final block is usually shorter than the buffer, which makes read fail although bytes
    // arrived; testing gcount as well keeps those bytes in the count.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        lines += size_t(std::count(buf, buf + in.gcount(), '\n'));
    // A file that does not exist yet, or is still empty, has no header to subtract; without the
    // test the unsigned result would wrap to a huge number.
    return lines > 0 ? lines - 1 : 0;
}

// The last line that is not empty, which Run quotes as the likely cause when a child fails. A log
// that cannot be opened gives an empty string.
std::string Tail(const fs::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// The cores this process may run on (a container or taskset may give it fewer than the machine has).
size_t CoresOfThisProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the count is unknown, and the caller needs at least
    // one core.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// The rate is compared as a number, so "0@random" is also "no taps". A fixed point keeps its
// coordinates: "2@100,200/nights" becomes "2 at 100,200, nights away".
std::string BalanceReport::ModelName(const std::string& model) {
    const std::string nights = HasNights(model) ? ", nights away" : "";
    const std::string autotap = Taps(model);
    if (RateOf(autotap) == 0) return "no taps" + nights;
    const size_t at = autotap.find('@');
    if (at == std::string::npos) return autotap + " centre" + nights;
    const std::string where = autotap.substr(at + 1);
    return autotap.substr(0, at) + (where == "random" ? " random" : " at " + where) + nights;
}

// Resets the samples and milestones, then derives the milestones while reading, so each is the
// time of the first row that shows it. On failure the model keeps the rows read before the bad one
// and should not be used.
bool BalanceReport::ReadSamples(const std::string& file, Model& model, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": cannot be read";
        return false;
    }
    std::string line;
    // The rows are parsed by position, so the header must match the buyer's exactly; a file with
    // other columns is refused here instead of being misread.
    if (!std::getline(in, line) || line != BalanceBuyer::CSV_HEADER) {
        error = file + ":1: not the balance samples' header (\"" + line + "\")";
        return false;
    }
    model.samples.clear();
    model.unlockedAt = {};
    model.unlockedAt[0] = 0.0;
    model.allBoughtAt.reset();
    for (int n = 2; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        Sample s;
        const int got =
            std::sscanf(line.c_str(), "%lf,%d,%d,%lf,%lf,%d,%d,%d,%lld,%d,%lf", &s.seconds, &s.stagesUnlocked,
                        &s.stageOnScreen, &s.money, &s.incomePerSecond, &s.popcornLevel, &s.incomeLevel,
                        &s.objectLevel, &s.upgradesBought, &s.levelsLeft, &s.computedSeconds);
        // The bounds on stagesUnlocked matter beyond plausibility: the loop below uses it as the
        // limit for indexing unlockedAt. Time may stand still between rows but not go back, since
        // the charts and the wait search in Targets rely on its order.
        if (got != 11 || s.stagesUnlocked < 1 || s.stagesUnlocked > STAGE_COUNT ||
            (!model.samples.empty() && s.seconds < model.samples.back().seconds)) {
            error = file + ":" + std::to_string(n) + ": not a sample row (\"" + line + "\")";
            return false;
        }
        // Fills every slot up to the current stage and not just the newest. If one row shows stage
        // 1 and the next, at 600 s, shows stage 3, stages 2 and 3 both get 600. A filled slot
        // therefore means that all slots before it are filled.
        for (int i = 0; i < s.stagesUnlocked; ++i)
            if (!model.unlockedAt[size_t(i)]) model.unlockedAt[size_t(i)] = s.seconds;
        // No levels left is not enough on its own, because the count covers the stages reached so
        // far; it means everything is bought only once the last stage is open.
        if (!model.allBoughtAt && s.stagesUnlocked == STAGE_COUNT && s.levelsLeft == 0)
            model.allBoughtAt = s.seconds;
        model.samples.push_back(s);
    }
    if (model.samples.empty()) {
        error = file + ": no sample rows";
        return false;
    }
    return true;
}

// Returns indices into models and leaves the vector as it is, so Run can keep its flags and child
// records by index.
std::vector<size_t> BalanceReport::StartOrder(const std::vector<Model>& models) {
    std::vector<size_t> order(models.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The model the first page answers for goes first, so the budget never leaves it out; then the other
    // taps at one point, more taps first (more pieces in flight, dearer physics); random taps last: they
    // press the HUD's buttons too and wander between stages, so they seldom finish within the budget anyway.
    // No taps is second: one of the targets compares it with the answer's model.
    auto rank = [&](size_t i) {
        const std::string& m = models[i].autotap;
        // The comparison is with the whole string, so "2/nights" is not taken for "2" and lands
        // among the models without '@'. Any '@' puts a model in the last group.
        const int kind = m == "2" ? 3 : m == "0" ? 2 : m.find('@') == std::string::npos ? 1 : 0;
        // Compared from left to right: group, then no nights before nights, then rate. The
        // standard set starts as 2, 0, 8, 4, 2/nights, 8@random, 4@random, 2@random.
        return std::make_tuple(kind, HasNights(m) ? 0 : 1, RateOf(m));
    };
    // Greater rank goes first, and models of equal rank keep the order they were given in.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) > rank(b); });
    return order;
}

namespace {

// Matches the exact spelling, so looking for "2" does not find "2/nights". The pointer refers into
// the vector and is good only while that is left unchanged.
const BalanceReport::Model* Find(const std::vector<BalanceReport::Model>& models,
                                 const std::string& autotap) {
    for (const BalanceReport::Model& m : models)
        if (m.autotap == autotap) return &m;
    return nullptr;
}

std::string Ratio(double r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f ×", r);
    return buf;
}

} // namespace

// Each target adds exactly one row on every path, so the table has the same rows whichever models
// were played. The targets are judged on the model spelled "2", and one of them also needs "0".
std::vector<BalanceReport::Target> BalanceReport::Targets(const std::vector<Model>& models) {
    std::vector<Target> out;
    const Model* two = Find(models, "2");
    const Model* none = Find(models, "0");
    // A target that could not be measured counts as a fail with value 0; the reason takes the
    // place of the measurement.
    auto missing = [&](const std::string& goal, const std::string& why) {
        out.push_back({goal, why, 0, false});
    };
    const std::string noTwo = "not measured: the model 2 centre was not played";

    const std::string first = "First unlock (stage 2) after 1.5 to 3 minutes at 2 taps a second";
    if (!two)
        missing(first, noTwo);
    else if (const auto& t = two->unlockedAt[1])
        out.push_back({first, Duration(*t), *t, *t >= 90 && *t <= 180});
    else
        missing(first, "stage 2 not opened within " + Duration(two->samples.back().seconds));

    const std::string sixth = "Stage 6 opened after 2 to 3 hours of play at 2 taps a second";
    const std::string longer = "Each stage takes longer than the one before (2 taps a second)";
    if (!two) {
        missing(sixth, noTwo);
        missing(longer, noTwo);
    } else if (const auto& t = two->unlockedAt[STAGE_COUNT - 1]) {
        out.push_back({sixth, Duration(*t), *t, *t >= 2 * 3600 && *t <= 3 * 3600});
        std::string spans;
        bool rising = true;
        double before = 0;
        // A stage's span runs from its own unlock to the next one, so the last stage has none and
        // the first has nothing to be compared with. Unlocks at 0, 120, 400 and 600 s give spans
        // of 120, 280 and 200, and the third breaks the rise. Equal spans fail too.
        for (int i = 1; i < STAGE_COUNT; ++i) {
            const double span = *two->unlockedAt[size_t(i)] - *two->unlockedAt[size_t(i - 1)];
            rising = rising && (i == 1 || span > before);
            if (i > 1) spans += ", ";
            spans += "stage " + std::to_string(i) + " " + Duration(span);
            before = span;
        }
        out.push_back({longer, spans, rising ? 1.0 : 0.0, rising});
    } else {
        missing(sixth, "stage 6 not opened within " + Duration(two->samples.back().seconds));
        missing(longer, "stage 6 not opened");
    }

    const std::string gap =
        "At 2 taps a second, never more than 90 s without an affordable purchase in the first hour";
    if (!two) {
        missing(gap, noTwo);
    } else {
        // The buyer buys the moment a purchase is affordable, so the time between purchases is the time
        // without one. The hour must have been played for the mark to mean anything.
        const double hour = 3600;
        // last is the time of the latest purchase and at is where the longest wait began. Starting
        // from 0 makes the wait before the first purchase count.
        double last = 0, longest = 0, at = 0;
        const Sample* previous = nullptr;
        for (const Sample& r : two->samples) {
            if (r.seconds > hour) break;
            // A purchase shows as a counter that grew since the row before: upgrades for a level,
            // stages for an unlock. Both are needed, as opening a stage is a purchase too.
            // Purchases at 40 and 160 s make the longest wait so far 120 s, from 40 s.
            if (previous && (r.upgradesBought > previous->upgradesBought ||
                             r.stagesUnlocked > previous->stagesUnlocked)) {
                if (r.seconds - last > longest) longest = r.seconds - last, at = last;
                last = r.seconds;
            }
            previous = &r;
        }
        // A run that bought everything may end before the hour is over, and it still counts as a
        // full measurement.
        const bool played = two->samples.back().seconds >= hour || two->allBoughtAt;
        const double end = std::min(hour, two->samples.back().seconds);
        // A wait still open at the end of the hour or of the run has no purchase to close it, so
        // it is added here. With everything bought there is nothing left to wait for.
        if (!two->allBoughtAt && end - last > longest) longest = end - last, at = last;
        char where[64];
        std::snprintf(where, sizeof where, " (from %s)", Duration(at).c_str());
        out.push_back({gap, "longest wait " + Duration(longest) + where + (played ? "" : ", hour not played"),
                       longest, played && longest <= 90});
    }

    const std::string pays = "Tapping pays: 2 taps a second reach stage 6 at least 3 × sooner than no taps";
    if (!two || !none) {
        missing(pays, "not measured: the models 2 centre and no taps were not both played");
    } else if (!two->unlockedAt[STAGE_COUNT - 1]) {
        missing(pays, "2 centre does not reach stage 6");
    } else {
        const double t2 = *two->unlockedAt[STAGE_COUNT - 1];
        // With stage 6 at 9000 s for 2 taps and 30000 s for none, the ratio is 3.33 and passes.
        if (const auto& t0 = none->unlockedAt[STAGE_COUNT - 1]) {
            out.push_back(
                {pays, Ratio(*t0 / t2) + " (no taps: " + Duration(*t0) + ")", *t0 / t2, *t0 / t2 >= 3});
        } else {
            // Not there by the end of its run: the ratio is at least what it played.
            const double played = none->samples.back().seconds;
            // The value is a lower bound. No taps still short of stage 6 after 43200 s, against
            // 9000 s, gives "more than 4.80 ×" and passes; a bound below 3 is marked as a fail,
            // since the run does not show that the target is met.
            out.push_back(
                {pays, "more than " + Ratio(played / t2) + " (no taps: not within " + Duration(played) + ")",
                 played / t2, played / t2 >= 3});
        }
    }

    const std::string all =
        "Every stage's upgrades all bought by about twice the time of stage 6 (1.5 to 2.5 ×, "
        "2 taps a second)";
    if (!two || !two->unlockedAt[STAGE_COUNT - 1]) {
        missing(all, two ? "stage 6 not opened" : noTwo);
    } else if (two->allBoughtAt) {
        // Everything bought at 18000 s with stage 6 at 9000 s gives 2.00, in the middle of the
        // accepted range.
        const double r = *two->allBoughtAt / *two->unlockedAt[STAGE_COUNT - 1];
        out.push_back({all, Duration(*two->allBoughtAt) + ", " + Ratio(r), r, r >= 1.5 && r <= 2.5});
    } else {
        missing(all, "not all bought within " + Duration(two->samples.back().seconds) + " (" +
                         std::to_string(two->samples.back().levelsLeft) + " levels left)");
    }
    return out;
}

std::string BalanceReport::Answer(const std::vector<Model>& models, double seconds) {
    const Model* twice = nullptr;
    // Takes the first model with a rate of 2, but "2" itself replaces it wherever it stands in the
    // list. The sentence can therefore fall back on "2@random" or "2/nights" when the centre was
    // not played.
    for (const Model& m : models)
        if (RateOf(m.autotap) == 2 && (!twice || m.autotap == "2")) twice = &m;
    if (!twice) return "No model tapping twice a second was played, so the question stays open.";
    const std::string who = "A player who taps twice a second (" + twice->name +
                            ") and buys the cheapest "
                            "affordable upgrade";
    if (const auto& t = twice->unlockedAt[STAGE_COUNT - 1])
        return who + " reaches stage 6 after " + Duration(*t) + " of play.";
    const Sample& last = twice->samples.back();
    // A run cut by the budget can speak only for the time up to its last row. Any other run is
    // quoted with the requested length, or with its last row if that is later.
    const double played = twice->cutByBudget ? last.seconds : std::max(seconds, last.seconds);
    return who + " does not reach stage 6 within " + Duration(played) + " of play" +
           (twice->cutByBudget ? " (the report's time budget ended the run there)" : "") +
           ": by then stage " + std::to_string(last.stagesUnlocked) + " is open, with " +
           SvgChart::Short(last.money) + " money.";
}

// Builds the whole page as one string and leaves writing it to Run. Every model needs at least one
// sample, because the unlock table reads the last row for the time played.
std::string BalanceReport::Html(const std::vector<Model>& models, double seconds) {
    auto esc = SvgChart::Escape;
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kernelworks balance</title>"
      << "<style>body{font-family:sans-serif;margin:24px;color:#222}table{border-collapse:collapse;margin:"
         "12px 0}td,th{border:1px solid #ccc;padding:4px 10px;text-align:right}th:first-child,td:first-child"
         "{text-align:left}.answer{font-size:20px;font-weight:bold;max-width:720px}svg{display:block;margin:"
         "16px 0}</style></head><body>\n<h1>Balance</h1>\n<p class=\"answer\">"
      << esc(Answer(models, seconds)) << "</p>\n<h2>Targets</h2>\n<table><tr><th>target</th><th>measured</th>"
      << "<th>mark</th></tr>\n";
    // The two literals also carry the end of the style attribute and of the opening tag, so the
    // colour and the word are chosen together.
    for (const Target& t : Targets(models))
        o << "<tr><td>" << esc(t.goal) << "</td><td>" << esc(t.measured)
          << "</td><td style=\"color:" << (t.pass ? "#197a2e\">pass" : "#b3261e\">fail") << "</td></tr>\n";
    // Whether waits were computed is read from the samples and not from the options.
    // computedSeconds is a running total, so the last row is enough.
    const bool computed = std::any_of(models.begin(), models.end(), [](const Model& m) {
        return !m.samples.empty() && m.samples.back().computedSeconds > 0;
    });
    o << "</table>\n<p>Stages are counted 1 to 6, as the player sees them. Each tap model plays headless "
         "from a "
         "fresh save until "
      << esc(Duration(BalanceBuyer::PLAY_AFTER_LAST_STAGE))
      << " after every stage is open and every level bought, at most " << esc(Duration(seconds))
      << " of play. After every frame the buyer buys whatever is cheapest of what the money affords: a "
         "popcorn, income or object level of the stage on screen, or the next stage; once stage 6 is open "
         "and "
         "the stage on screen is all bought, it goes to the nearest reached stage with levels left.</p>\n";
    if (computed)
        o << "<p>Long waits for a purchase are computed rather than played: after every change of what earns "
             "(stage, popcorn or object level, a boost) the buyer plays "
          << esc(Duration(BalanceBuyer::WARM_UP)) << " for the flow to settle and "
          << esc(Duration(BalanceBuyer::MEASURE))
          << " to measure what the stage on screen pays per second in pieces' income; a wait then passes "
             "second "
             "by second in arithmetic, the other stages paying their idle income, until the first second a "
             "purchase is affordable. Prices, affordability and every purchase are the game's own.</p>\n";
    if (std::any_of(models.begin(), models.end(), [](const Model& m) { return m.nights; }))
        o << "<p>Nights away: the model named “nights away” leaves the game for 8 hours after every "
          << esc(Duration(BalanceBuyer::PLAY_BEFORE_NIGHT))
          << " of play (a save, as a quit does) and collects the offline earnings offered when it comes back "
             "(the idle income of every reached stage, at most 2 hours of it). Its times are of play, nights "
             "left out.</p>\n";

    std::vector<std::string> labels;
    for (int i = 2; i <= STAGE_COUNT; ++i)
        labels.push_back("stage " + std::to_string(i));
    std::vector<SvgChart::Series> unlock;
    for (const Model& m : models) {
        SvgChart::Series s{m.name, {}};
        // Starts at index 1 because stage 1 is open from the beginning. A stage that was not
        // reached is given as 0, which the chart title explains as no bar.
        for (int i = 1; i < STAGE_COUNT; ++i)
            s.values.push_back(m.unlockedAt[size_t(i)] ? *m.unlockedAt[size_t(i)] / 60 : 0);
        unlock.push_back(std::move(s));
    }
    o << "<h2>Time to unlock each stage</h2>\n"
      << SvgChart::Bars("Game minutes until the stage is unlocked (no bar: not within the run)", labels,
                        unlock, "min")
      << "\n<table><tr><th>model</th>";
    for (const std::string& l : labels)
        o << "<th>" << esc(l) << "</th>";
    o << "<th>played</th></tr>\n";
    for (const Model& m : models) {
        o << "<tr><td>" << esc(m.name) << "</td>";
        for (int i = 1; i < STAGE_COUNT; ++i)
            o << "<td>" << (m.unlockedAt[size_t(i)] ? esc(Duration(*m.unlockedAt[size_t(i)])) : "—")
              << "</td>";
        o << "<td>" << esc(Duration(m.samples.back().seconds)) << (m.cutByBudget ? " (time budget)" : "")
          << "</td></tr>\n";
    }
    o << "</table>\n";
    if (std::any_of(models.begin(), models.end(), [](const Model& m) { return m.cutByBudget; }))
        o << "<p>A model marked “time budget” was still playing when the report's wall-time budget ran out; "
             "its figures stop there.</p>\n";

    // value is a plain function pointer, so the lambdas passed in cannot capture anything. Income
    // is averaged over each bucket because it varies from row to row; money and levels are states,
    // so the bucket's last value is the true one.
    auto lines = [&](double (*value)(const Sample&), bool mean) {
        std::vector<SvgChart::Line> out;
        for (const Model& m : models)
            out.push_back({m.name, Downsample(m.samples, value, mean)});
        return out;
    };
    o << "<h2>Money over time</h2>\n"
      << SvgChart::Lines("Money in hand", "game minutes", "money",
                         lines([](const Sample& s) { return s.money; }, false), true)
      << "\n<h2>Income per second</h2>\n"
      << SvgChart::Lines("Money earned per second (pieces, idle income and orders)", "game minutes",
                         "money/s", lines([](const Sample& s) { return s.incomePerSecond; }, true), true)
      << "\n<h2>Upgrade levels over time</h2>\n"
      << SvgChart::Lines("Upgrade levels bought, all stages", "game minutes", "levels",
                         lines([](const Sample& s) { return double(s.upgradesBought); }, false));
    // Same choice as in Answer, so this chart shows the model that the sentence at the top of the
    // page is about.
    const Model* twice = nullptr;
    for (const Model& m : models)
        if (RateOf(m.autotap) == 2 && (!twice || m.autotap == "2")) twice = &m;
    if (twice) {
        // The levels belong to whichever stage is on screen, so a line can drop when the buyer
        // moves to another stage; the stage line shows when that happens.
        std::vector<SvgChart::Line> levels = {
            {"popcorn", Downsample(
                            twice->samples, [](const Sample& s) { return double(s.popcornLevel); }, false)},
            {"income", Downsample(
                           twice->samples, [](const Sample& s) { return double(s.incomeLevel); }, false)},
            {"object", Downsample(
                           twice->samples, [](const Sample& s) { return double(s.objectLevel); }, false)},
            {"stage", Downsample(
                          twice->samples, [](const Sample& s) { return double(s.stageOnScreen); }, false)}};
        o << SvgChart::Lines("Levels of the stage on screen, " + twice->name, "game minutes", "level",
                             levels);
    }
    o << "\n<h2>Figures</h2>\n<p>The same figures as CSV: <a href=\"targets.csv\">targets.csv</a>, "
         "<a href=\"stage-unlocks.csv\">stage-unlocks.csv</a>";
    // The links are relative, which works because Run puts the page and the sample files in the
    // same folder.
    for (const Model& m : models)
        o << ", <a href=\"" << esc(SampleFile(m.autotap)) << "\">" << esc(SampleFile(m.autotap)) << "</a>";
    o << " (one row per game second).</p>\n</body></html>\n";
    return o.str();
}

// Returns 2 for a malformed model, 1 when the folder, a run, a sample file or the output fails,
// and 0 once the report is written. Models are checked before anything on disk is touched.
int BalanceReport::Run(const CommandLine& opt, const std::string& executable) {
    const double seconds = opt.balanceSeconds.value_or(DEFAULT_SECONDS);
    const fs::path dir = opt.balanceDir;
    std::vector<Model> models;
    for (const std::string& m : opt.balanceModels.empty() ? STANDARD_MODELS : opt.balanceModels) {
        // The second test catches a slash followed by something other than nights: "2/days" has a
        // readable rate and would otherwise pass.
        if (RateOf(m) < 0 || (m.find('/') != std::string::npos && !HasNights(m))) {
            std::fprintf(stderr,
                         "kernelworks: --balance-model needs RATE, RATE@X,Y or RATE@random, each maybe with "
                         "/nights, got "
                         "\"%s\"\n",
                         m.c_str());
            return 2;
        }
        // A model given twice is played once; two runs of it would share one data folder and one
        // sample file.
        const bool seen =
            std::any_of(models.begin(), models.end(), [&](const Model& x) { return x.autotap == m; });
        if (!seen) {
            Model model;
            model.autotap = m;
            model.name = ModelName(m);
            model.nights = HasNights(m);
            models.push_back(std::move(model));
        }
    }
    std::error_code ec;
    // Creating the subfolder also creates the report folder above it when that is not there yet.
    fs::create_directories(dir / "runs", ec);
    if (ec) {
        std::fprintf(stderr, "kernelworks: --balance %s: cannot make the folder: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::string exe = executable;
    // The kernel's link to the running binary is used because it does not depend on the working
    // directory or the search path. If it cannot be read, the name passed in stays.
    if (auto self = fs::read_symlink("/proc/self/exe", ec); !ec) exe = self.string();

    // Eight models on four cores run four at a time; there is at least one job in every case.
    const size_t jobs = std::max<size_t>(1, std::min<size_t>(models.size(), CoresOfThisProcess()));
    const double budget = opt.balanceBudget.value_or(DEFAULT_BUDGET);
    std::fprintf(stderr,
                 "kernelworks: %zu tap models, up to %s of game time each, %zu at a time, within %s\n",
                 models.size(), Duration(seconds).c_str(), jobs, Duration(budget).c_str());
    const std::vector<size_t> order = StartOrder(models);
    // Samples of an earlier report in the same folder must not count as progress.
    for (const Model& m : models)
        fs::remove(dir / SampleFile(m.autotap), ec);
    std::vector<Child> running;
    // finished means ended, whether well or badly, and serves the progress bar. started tells the
    // models that had their turn from those the budget left out.
    std::vector<bool> finished(models.size(), false), started(models.size(), false);
    size_t next = 0;
    std::vector<std::string> failures;
    ProgressBar progress;
    // A steady clock, so setting the system time during a report does not shorten or stretch the
    // budget.
    const auto started_at = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_at).count();
    };
    // Past the budget the runs still going are asked to quit, which ends them as a quit does (their last
    // row written); one that does not within the grace is killed and counts as failed.
    constexpr double GRACE_SECONDS = 20;
    bool stopping = false;
    // Each round checks the budget, fills free slots, collects the children that ended and updates
    // the bar, then sleeps. The loop ends when nothing waits to start and no child is left.
    while (next < order.size() || !running.empty()) {
        if (!stopping && elapsed() >= budget) {
            stopping = true;
            // Done once, guarded by stopping. A child stays in running until waitpid has collected
            // it, so its pid cannot have been given to another process when the signal is sent.
            for (const Child& c : running) {
                kill(c.pid, SIGTERM);
                models[c.model].cutByBudget = true;
            }
            next = order.size(); // what has not started is left out
        }
        // Repeated each round until the children are collected. Their end by signal then shows up
        // as a failed run below.
        if (stopping && elapsed() >= budget + GRACE_SECONDS)
            for (const Child& c : running)
                kill(c.pid, SIGKILL);
        while (next < order.size() && running.size() < jobs) {
            const size_t index = order[next++];
            const Model& m = models[index];
            const fs::path data = dir / "runs" / Slug(m.autotap);
            // Each model starts from a fresh save of its own.
            fs::remove_all(data, ec);
            fs::create_directories(data, ec);
            // Every model gets the same length and seed, so the runs differ by taps and nights
            // alone.
            std::vector<std::string> args = {"--headless",
                                             "--scene",
                                             "1",
                                             "--seconds",
                                             std::to_string(seconds),
                                             "--seed",
                                             std::to_string(opt.seed),
                                             "--data-dir",
                                             data.string(),
                                             "--balance-sample",
                                             (dir / SampleFile(m.autotap)).string()};
            // No taps is expressed by leaving the option out. The nights part is stripped from the
            // value because it travels as an option of its own.
            if (RateOf(m.autotap) > 0) {
                args.push_back("--autotap");
                args.push_back(Taps(m.autotap));
            }
            if (!opt.balancePlayed) args.push_back("--balance-computed");
            if (m.nights) args.push_back("--balance-nights");
            std::string err;
            args.insert(args.begin(), exe);
            started[index] = true;
            // The log lies inside the data folder, so this has to come after that folder has been
            // emptied and made again. A child that cannot be started takes no slot, and the inner
            // loop goes on to the next model.
            const pid_t pid = StartLoggedChild(args, (data / "run.log").string(), err);
            if (pid < 0)
                failures.push_back(m.name + ": " + err);
            else
                running.push_back({index, pid});
        }
        // The index does not advance in the loop header: erasing a child moves the next one into
        // its place, and stepping on would skip it.
        for (size_t i = 0; i < running.size();) {
            int status = 0;
            const pid_t r = waitpid(running[i].pid, &status, WNOHANG);
            if (r == 0) {
                ++i;
                continue;
            }
            const Model& m = models[running[i].model];
            // Only a normal exit with code 0 is a success, and that includes a child asked to quit
            // at the budget. An end by signal or a failing waitpid counts as a failure.
            if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                const fs::path log = dir / "runs" / Slug(m.autotap) / "run.log";
                failures.push_back(m.name + ": the run failed (" + log.string() + ": " + Tail(log) + ")");
            }
            finished[running[i].model] = true;
            running.erase(running.begin() + long(i));
        }
        // A model that stops early at the last stage counts as done; the budget bounds the rest.
        double done = 0;
        // With one row per game second, rows divided by the requested seconds give the share
        // played. The cap keeps extra rows from counting as more than one model.
        for (size_t i = 0; i < models.size(); ++i)
            done += finished[i] ? 1.0
                                : std::min(1.0, double(RowsWritten(dir / SampleFile(models[i].autotap))) /
                                                    std::max(1.0, seconds));
        // Shows whichever is further, the play or the budget. With 2 of 8 models finished and the
        // rest half way, play is at 0.625; at 216 s of a 270 s budget the bar shows 0.8 instead.
        progress.Update(std::max(done / double(models.size()), std::min(1.0, elapsed() / budget)));
        if (!running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    progress.Finish();
    for (const std::string& f : failures)
        std::fprintf(stderr, "kernelworks: balance model %s\n", f.c_str());
    // One failed run is enough to give up the report, but only after the others have ended and
    // every failure has been printed.
    if (!failures.empty()) return 1;
    // Models that were never started have no sample file and would fail the reading below. The
    // rest keep the order they were given in, not the order they were started in, and the earlier
    // indices no longer apply after the move.
    std::vector<Model> played;
    for (size_t i = 0; i < models.size(); ++i) {
        if (started[i])
            played.push_back(std::move(models[i]));
        else
            std::fprintf(stderr, "kernelworks: balance model %s: not played, the time budget ran out first\n",
                         models[i].name.c_str());
    }
    models = std::move(played);

    for (Model& m : models) {
        std::string err;
        // Runs cut by the budget are read like the others. A damaged file stops the report before
        // any summary file is written.
        if (!ReadSamples((dir / SampleFile(m.autotap)).string(), m, err)) {
            std::fprintf(stderr, "kernelworks: %s\n", err.c_str());
            return 1;
        }
    }
    {
        std::ofstream csv(dir / "stage-unlocks.csv");
        csv << "model,autotap,stage,unlocked_at_seconds\n";
        for (const Model& m : models)
            for (int i = 0; i < STAGE_COUNT; ++i) {
                csv << m.name << ",\"" << m.autotap << "\"," << i + 1 << ",";
                // The field stays empty for a stage that was not opened, so it cannot be mistaken
                // for an unlock at 0 s.
                if (m.unlockedAt[size_t(i)]) csv << *m.unlockedAt[size_t(i)];
                csv << "\n";
            }
        std::ofstream targets(dir / "targets.csv");
        targets << "target,measured,value,pass\n";
        // Goal and measurement are quoted because both can contain commas, as the list of stage
        // spans does.
        for (const Target& t : Targets(models))
            targets << '"' << t.goal << "\",\"" << t.measured << "\"," << t.value << ","
                    << (t.pass ? "pass" : "fail") << "\n";
        std::ofstream html(dir / "index.html");
        html << Html(models, seconds);
        // Flushing here brings out write errors, such as a full disk, while they can still be
        // reported; in the destructors they would be lost. A file that could not be opened fails
        // the same test.
        if (!csv.flush() || !targets.flush() || !html.flush()) {
            std::fprintf(stderr, "kernelworks: cannot write the balance report in %s\n",
                         dir.string().c_str());
            return 1;
        }
    }
    // Counted from before the first child was started, so it covers playing, reading and writing.
    const double wall = elapsed();
    std::printf("%s\n%s written in %.1f s\n", Answer(models, seconds).c_str(),
                (dir / "index.html").string().c_str(), wall);
    return 0;
}

} // namespace kw
