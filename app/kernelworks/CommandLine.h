#pragma once
// The executable's flags, parsed once; a wrong flag is reported with what was expected.
#include <optional>
#include <string>
#include <vector>

namespace kw {

struct CommandLine {
    // The most the flow check takes; each stage limits a saved popcorn level to its own maximum.
    static constexpr int MAX_FLOW_POPCORN_LEVEL = 20;
    bool headless = false;
    bool help = false;
    std::optional<double> seconds;
    std::optional<long long> frames;
    unsigned seed = 1;
    bool seedGiven = false; // a replay keeps the recorded seed unless --seed is given
    std::string dataDir;
    std::string inputFile;
    std::string autotap; // "RATE", "RATE@X,Y" or "RATE@random"; checked by the auto-tapper's parser
    std::string screenshot;
    bool shadows = true; // --no-shadows turns them off whatever the scene's light says
    std::string report;
    // Call stacks of the main thread's allocations in frames after the first TRACE_FROM_SECONDS of game
    // time, for scripts/allocation_stacks.py; empty: none written.
    std::string traceAllocations;
    static constexpr double TRACE_FROM_SECONDS = 2;
    std::string record; // input script of this session, with its starting save beside it
    std::optional<int> scene;
    // The flow check drives runs of its own (see FlowCheck); --flow-probe is how it asks one run for its row.
    bool flowCheck = false;
    std::vector<int> flowStages, flowLevels;
    int flowJobs = 0;
    std::string flowProbe;
    // Heavier flow: every run starts at this popcorn level (more pieces a tap and a second) and/or keeps
    // the fever running from start to end, the fever button pressed each time the gauge offers it.
    int flowPopcornLevel = 0;
    bool flowFever = false;
    // The event browser instead of a run: the events of DIR (else --data-dir, else the default folder).
    bool events = false;
    std::string eventsDir;
    std::string eventsHtml; // also write the summary as a page with charts
    // The balance report instead of a run: every tap model played headless, the page and CSV in DIR.
    std::string balanceDir;
    std::optional<double> balanceSeconds;   // game seconds per model, at most
    std::optional<double> balanceBudget;    // wall seconds for the whole report
    std::vector<std::string> balanceModels; // autotap values, "0" for no taps; empty: the standard set
    // Every model of the report played frame by frame, without computed waits (to check them against).
    bool balancePlayed = false;
    // One model of the report: this run's buyer writes its samples here.
    std::string balanceSample;
    // With balanceSample: long waits for a purchase computed instead of played; 8 hours away after every
    // hour of play.
    bool balanceComputeWaits = false;
    bool balanceNights = false;

    // Returns nullopt and fills error for a wrong flag or value.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

} // namespace kw
