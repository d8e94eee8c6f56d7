/*
 * Runs one headless child process of this same executable for each pair of stage and object level,
 * then judges and prints what the children measured. Each job has a directory of its own, where
 * WriteSave puts the starting save, the child leaves its log and its probe row, and ReadRow picks
 * that row up once the child has ended. Run keeps a limited number of children going and collects
 * them as they finish. The rows are JSON all the way from the child's file through Passes and
 * PrintTable to the report, so their keys have to match those FlowProbe::Row writes.
 */
#include "app/kernelworks/FlowCheck.h"

#include "app/kernelworks/ChildProcess.h"

#include "app/kernelworks/RunReport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"

#if defined(KERNELWORKS_HAS_GAME) && __has_include("game/save/GameData.h")
#include "game/save/DataManager.h"
#include "game/save/GameData.h"
// Without this define WriteSave refuses every job, so the check ends with 2 instead of judging
// empty runs.
#define KERNELWORKS_FLOW_GAME 1
#endif
#include "platform/save/SaveSerializer.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace kw {

namespace fs = std::filesystem;

namespace {

constexpr const char* GAME_SCENE = "Game";

// One run and the child that plays it. pid is -1 while no child belongs to the job, and status
// holds the raw value from waitpid, which has to be taken apart with the W macros.
struct Job {
    int stage = 0, level = 0, popcornLevel = 0;
    fs::path dir;
    pid_t pid = -1;
    int status = -1;
};

// A save that has reached the stage, with the object level bought on it and nothing else.
bool WriteSave(const Job& job, std::string& error) {
#ifdef KERNELWORKS_FLOW_GAME
    std::error_code ec;
    fs::create_directories(job.dir, ec);
    if (ec) {
        error = job.dir.string() + ": " + ec.message();
        return false;
    }
    game::GameData record;
    record.Max_Stage_Level = job.stage;
    record.Stage_Level = job.stage;
    // The stage doubles as the index into the per-stage levels, so stages count from 0 here, as in
    // the default list 0 to 5.
    record.Object_Level[size_t(job.stage)] = job.level;
    record.Popcorn_Level[size_t(job.stage)] = job.popcornLevel;
    // File name and key come from the game's own DataManager, so the save cannot drift from what
    // the game looks for.
    kw::SaveSerializer save((job.dir / game::DataManager::SAVE_FILE).string());
    if (!save.Save(game::DataManager::SAVE_KEY, record)) {
        error = (job.dir / game::DataManager::SAVE_FILE).string() + ": could not be written";
        return false;
    }
    return true;
#else
    (void)job;
    error = "this build has no game to check";
    return false;
#endif
}

// The game scene's build index, so each run starts in the game and its seconds are all play; -1 when the
// build list cannot say (the run then opens the first scene, which goes on to the game).
int GameSceneIndex() {
    nlohmann::json list;
    std::string error;
    // The parse error is dropped on purpose: -1 tells Spawn to leave out --scene, and the run
    // still goes ahead.
    if (!Resources::ParseJsonFile(
            (fs::path(Application::assetsPath()) / "Scenes" / "BuildList.json").string(), list, error))
        return -1;
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) return -1;
    for (size_t i = 0; i < list["scenes"].size(); ++i)
        if (list["scenes"][i] == GAME_SCENE) return int(i);
    return -1;
}

// Starts the child on the directory WriteSave has just filled, so the save must be written first.
// Every job gets the same seed, taps and length, which leaves stage and level as the differences
// between rows. False comes with the reason in error.
bool Spawn(Job& job, const std::string& exe, const CommandLine& opt, double seconds, std::string& error) {
    char rate[32];
    // %g writes 4 as "4" and 120 as "120", where std::to_string would give "4.000000".
    std::snprintf(rate, sizeof rate, "%g", FlowCheck::TAPS_PER_SECOND);
    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", seconds);
    std::vector<std::string> args = {exe,
                                     "--headless",
                                     "--seconds",
                                     secs,
                                     "--autotap",
                                     rate,
                                     "--seed",
                                     std::to_string(opt.seed),
                                     "--data-dir",
                                     job.dir.string(),
                                     "--flow-probe",
                                     (job.dir / "row.json").string()};
    if (opt.flowFever) args.push_back("--flow-fever");
    if (const int game = GameSceneIndex(); game >= 0) {
        args.push_back("--scene");
        args.push_back(std::to_string(game));
    }
    job.pid = StartLoggedChild(args, (job.dir / "run.log").string(), error);
    return job.pid >= 0;
}

// Gives a row for every job, whatever became of it. A row file that is missing, unreadable, empty
// or not an object (the probe's row is null without a game manager) becomes an error row that
// still names stage and level, so the table can show it.
nlohmann::json ReadRow(const Job& job) {
    nlohmann::json row;
    std::string unread;
    if (!Resources::ParseJsonFile((job.dir / "row.json").string(), row, unread) || !row.is_object() ||
        row.empty()) {
        // WEXITSTATUS means something only after a normal exit and WTERMSIG only after a signal,
        // hence the test first.
        const std::string why = WIFEXITED(job.status)
                                    ? "exit code " + std::to_string(WEXITSTATUS(job.status))
                                    : "ended by signal " + std::to_string(WTERMSIG(job.status));
        return {{"stage", job.stage},
                {"object_level", job.level},
                {"error", "no row (" + why + "); see " + (job.dir / "run.log").string()}};
    }
    return row;
}

// These are keys into kinds_at_goal as well as the order of the table's columns. They must equal
// FlowProbe::KIND_NAMES, or the lookup yields 0 and every row fails.
constexpr const char* KINDS[] = {"plain", "pink", "blue"};

// A kind the row does not mention counts as a share of 0, which fails the check.
double KindShare(const nlohmann::json& row, const char* kind) {
    const auto kinds = row.find("kinds_at_goal");
    if (kinds == row.end() || !kinds->is_object() || !kinds->contains(kind)) return 0.0;
    return (*kinds)[kind].value("share", 0.0);
}

// Missing values fall on the failing side: no share reads as 0, no stuck count as 1. A run that
// released nothing reports share_in_20s as 1.0, but its kind shares are all 0, so it fails too.
// The limits themselves pass: 30 pink pieces of 200 at the goals make 0.15, which is not below
// MIN_KIND_SHARE.
bool Passes(const nlohmann::json& row) {
    if (row.contains("error") || row.value("share_in_20s", 0.0) < FlowCheck::MIN_SHARE ||
        row.value("stuck", 1) != 0)
        return false;
    for (const char* kind : KINDS)
        if (KindShare(row, kind) < FlowCheck::MIN_KIND_SHARE) return false;
    return true;
}

// The store's boxes as "plain/pink/blue", or "-" when the run had no store.
std::string Boxes(const nlohmann::json& row) {
    // The probe writes null here while the store is hidden, so finding the key is not enough.
    const auto store = row.find("store");
    if (store == row.end() || !store->is_object() || !store->contains("box_counts")) return "-";
    std::string out;
    // The slash goes before every count but the first: [3, 0, 2] becomes "3/0/2".
    for (const auto& n : (*store)["box_counts"])
        out += (out.empty() ? "" : "/") + std::to_string(n.is_number_integer() ? n.get<int>() : 0);
    return out;
}

// Widths in the header and the row format go together, unit included: %5.0fs fills the six columns
// of "fever". The type of each default decides what value() returns, so the 0LL ones must stay
// long long to suit %lld.
void PrintTable(const std::vector<nlohmann::json>& rows) {
    std::printf("%5s %5s %7s %6s %9s %8s %6s %8s %9s %5s %8s %6s %6s %6s %12s  %s\n", "stage", "level",
                "popcorn", "fever", "released", "paid", "kept", "returned", "in_flight", "stuck", "in_20s",
                "plain", "pink", "blue", "boxes", "");
    for (const auto& r : rows) {
        if (r.contains("error")) {
            std::printf("%5d %5d  %s\n", r.value("stage", -1), r.value("object_level", -1),
                        r.value("error", std::string()).c_str());
            continue;
        }
        std::printf(
            "%5d %5d %7d %5.0fs %9lld %8lld %6lld %8lld %9lld %5lld %7.1f%% %5.1f%% %5.1f%% %5.1f%% %12s  "
            "%s\n",
            r.value("stage", -1), r.value("object_level", -1), r.value("popcorn_level", 0),
            r.value("fever_seconds", 0.0), r.value("released", 0LL), r.value("paid_at_goal", 0LL),
            r.value("kept_by_full_goals", 0LL), r.value("returned_by_floor", 0LL), r.value("in_flight", 0LL),
            r.value("stuck", 0LL), 100 * r.value("share_in_20s", 0.0), 100 * KindShare(r, KINDS[0]),
            100 * KindShare(r, KINDS[1]), 100 * KindShare(r, KINDS[2]), Boxes(r).c_str(),
            Passes(r) ? "ok" : "FAIL");
    }
}

} // namespace

int FlowCheck::Run(const CommandLine& opt) {
    std::error_code ec;
    // On Linux this link names the running binary, so the children are the same build as the
    // check.
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::fprintf(stderr, "kernelworks: --flow-check: cannot find its own executable: %s\n",
                     ec.message().c_str());
        return 2;
    }
    const double seconds = opt.seconds.value_or(DEFAULT_SECONDS);
    const std::vector<int> stages =
        opt.flowStages.empty() ? std::vector<int>{0, 1, 2, 3, 4, 5} : opt.flowStages;
    const std::vector<int> levels =
        opt.flowLevels.empty() ? std::vector<int>{0, 1, 2, 3, 4, 5} : opt.flowLevels;
    // The process id keeps two checks running at once out of each other's scratch directory.
    const fs::path work = opt.dataDir.empty()
                              ? fs::temp_directory_path() / ("kernelworks-flow-" + std::to_string(getpid()))
                              : fs::path(opt.dataDir);

    std::vector<Job> jobs;
    for (int s : stages)
        for (int l : levels)
            jobs.push_back({s, l, opt.flowPopcornLevel,
                            work / ("stage" + std::to_string(s) + "_level" + std::to_string(l))});
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // Half the hardware threads, at least one: 8 give 4 runs at a time, 1 gives 0 and is raised to
    // 1.
    const size_t parallel = opt.flowJobs > 0 ? size_t(opt.flowJobs) : std::max<size_t>(1, hw / 2);

    std::printf("flow check: %zu runs of %g s at %g taps a second, popcorn level %d%s, %zu at a time\n",
                jobs.size(), seconds, TAPS_PER_SECOND, opt.flowPopcornLevel,
                opt.flowFever ? ", fever all along" : "", parallel);
    std::fflush(stdout);
    // next is the first job not yet tried, running the children not yet collected, and done the
    // jobs finished or given up. The loop ends when done reaches the number of jobs.
    size_t next = 0, running = 0, done = 0;
    bool startFailed = false;
    while (done < jobs.size()) {
        while (!startFailed && running < parallel && next < jobs.size()) {
            std::string error;
            Job& job = jobs[next++];
            if (!WriteSave(job, error) || !Spawn(job, exe, opt, seconds, error)) {
                std::fprintf(stderr, "kernelworks: --flow-check: %s\n", error.c_str());
                // One failed start stops further starts, but the children already running are
                // still waited for.
                startFailed = true;
                job.pid = -1;
                ++done;
                continue;
            }
            ++running;
        }
        if (running == 0) {
            // With 36 jobs and the sixth failing to start, next is 6 and done reaches 6 once the
            // other five have ended; the remaining 30 are added here so that the count comes out
            // at 36.
            done += jobs.size() - next; // never started
            next = jobs.size();
            break;
        }
        int status = 0;
        // Waits for whichever child ends first, so a slow run does not hold up a free place. The
        // pid then finds its job.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (Job& job : jobs)
            if (job.pid == pid) {
                job.status = status;
                --running;
                ++done;
            }
    }

    std::vector<nlohmann::json> rows;
    bool all = !startFailed;
    for (const Job& job : jobs) {
        // Rows follow the order of the jobs, by stage and then level, not the order in which the
        // runs finished.
        rows.push_back(ReadRow(job));
        all = all && Passes(rows.back());
    }
    PrintTable(rows);
    std::printf("flow check %s: at least %.0f%% of the pieces at a goal within 20 s, none stuck and each of "
                "plain, pink "
                "and blue at least %.0f%% of them, on every row\n",
                all ? "passed" : "FAILED", 100 * MIN_SHARE, 100 * MIN_KIND_SHARE);
    if (!opt.report.empty()) {
        nlohmann::json report = {{"flow_check",
                                  {{"seconds", seconds},
                                   {"taps_per_second", TAPS_PER_SECOND},
                                   {"popcorn_level", opt.flowPopcornLevel},
                                   {"fever", opt.flowFever},
                                   {"min_share_in_20s", MIN_SHARE},
                                   {"min_kind_share", MIN_KIND_SHARE},
                                   {"passed", all},
                                   {"rows", rows}}}};
        std::string error;
        // The report is written for a failed check as well, and failing to write it outranks the
        // check's own result.
        if (!RunReport().Write(opt.report, report, error)) {
            std::fprintf(stderr, "kernelworks: %s\n", error.c_str());
            return 2;
        }
    }
    // A run without a row says nothing about the flow, so it gives 2 rather than the 1 of a failed
    // check.
    bool anyError = startFailed;
    for (const auto& r : rows)
        anyError = anyError || r.contains("error");
    if (anyError) return 2;
    // Only a passed check in its own scratch directory cleans up. After a failure the logs and
    // rows stay for reading, and a directory the caller named is never removed.
    if (all && opt.dataDir.empty()) fs::remove_all(work, ec);
    return all ? 0 : 1;
}

} // namespace kw
