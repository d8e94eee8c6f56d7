#pragma once
// The balance report: every tap model played headless from a fresh save by the buyer (one process per
// core, the model the answer is about first), then DIR/index.html with charts and the same figures as CSV
// files beside it. A model plays until shortly after it opens the last stage, or the game-time cap, or the
// wall-time budget of the whole report; one cut short by the budget is marked as such on the page.
#include "app/kernelworks/CommandLine.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kw {

class BalanceReport {
  public:
    // Twelve hours of play: the curve's designer targets all fall within it for the models they name.
    static constexpr double DEFAULT_SECONDS = 12 * 3600;
    // Leaves room under five minutes for starting, reading the samples and writing the page.
    static constexpr double DEFAULT_BUDGET = 270;
    static constexpr int STAGE_COUNT = 6;

    struct Sample {
        double seconds = 0;
        int stagesUnlocked = 1;
        int stageOnScreen = 1;
        double money = 0;
        double incomePerSecond = 0;
        int popcornLevel = 0, incomeLevel = 0, objectLevel = 0;
        long long upgradesBought = 0;
        int levelsLeft = 0;         // on the stages reached so far
        double computedSeconds = 0; // of the run so far, computed rather than played
    };
    struct Model {
        std::string autotap; // "0" for no taps
        std::string name;    // short, for legends and file names
        std::vector<Sample> samples;
        // Game seconds at which stage i+1 was first unlocked (the first row that shows it); none when not
        // within the run. Stage 1 is open from the start.
        std::array<std::optional<double>, STAGE_COUNT> unlockedAt{};
        // Stopped by the report's wall-time budget before its own end.
        bool cutByBudget = false;
        // Leaves for 8 hours after every hour of play ("M/nights").
        bool nights = false;
        // Game seconds at which every stage was open and every level bought; none when not within the run.
        std::optional<double> allBoughtAt;
    };
    // One of the designer's targets of the curve, as measured.
    struct Target {
        std::string goal;
        std::string measured;
        double value = 0; // the figure the pass mark is about (seconds or a ratio)
        bool pass = false;
    };

    // The whole report; returns the process exit code.
    static int Run(const CommandLine& options, const std::string& executable);

    // "2" -> "2 centre", "2@random" -> "2 random", "0" -> "no taps", "2/nights" -> "2 centre, nights away".
    static std::string ModelName(const std::string& autotap);
    // One model's samples as the buyer wrote them; false, with error naming the file and line, when damaged.
    static bool ReadSamples(const std::string& file, Model& model, std::string& error);
    static std::string Html(const std::vector<Model>& models, double seconds);
    // The order models are started in: the one the answer is about, then taps at one point, then random
    // taps, each by rate, highest first.
    static std::vector<size_t> StartOrder(const std::vector<Model>& models);
    // The designer's targets, each with its measured value and mark (stages counted 1 to 6).
    static std::vector<Target> Targets(const std::vector<Model>& models);
    // Sentence answering how long a player tapping twice a second at the centre needs to reach stage 6.
    static std::string Answer(const std::vector<Model>& models, double seconds);
};

} // namespace kw
