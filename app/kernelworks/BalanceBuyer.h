#pragma once
// The balance report's player inside one headless run: after each frame it buys the cheapest upgrade or
// stage the money affords, through the game controller's own handlers, and writes one CSV row of money,
// income, stage and upgrade levels per second of play. Once every stage is open and every stage's levels
// are bought it plays on for PLAY_AFTER_LAST_STAGE seconds and ends the run.
//
// Computed waits (fast): a wait for the next purchase that the machine would spend earning at a steady rate
// is computed instead of played. After each change of what earns (stage on screen, popcorn or object level,
// a boost) the buyer plays WARM_UP seconds for the new flow to settle and MEASURE seconds to learn what the
// stage on screen pays per second, in pieces' income (so an income level, which only raises what a piece
// pays, needs no new measurement); the stages off screen pay their own estimate each second, as the
// controller's idle income does. A wait then goes by second by second in arithmetic until the first second
// a purchase is affordable, and play resumes with that money for the buyer to spend.
//
// Nights: after every hour of play the player leaves for 8 hours, as a quit does (a save), and takes the
// offline earnings offered on coming back.
#include "platform/engine/FrameLoop.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace kw {

class BalanceBuyer {
  public:
    static constexpr const char* CSV_HEADER =
        "seconds,stages_unlocked,stage_on_screen,money,income_per_second,popcorn_level,income_level,"
        "object_level,upgrades_bought,levels_left,computed_seconds";
    // Game seconds played after everything is bought, so the curves show a little of it.
    static constexpr double PLAY_AFTER_LAST_STAGE = 30;
    // Long enough for a new flow of pieces to reach the goals.
    static constexpr double WARM_UP = 10;
    static constexpr double MEASURE = 10;
    // Shorter waits are played: they cost little and keep the measurement fresh.
    static constexpr double MIN_COMPUTED_WAIT = 4;
    static constexpr double PLAY_BEFORE_NIGHT = 3600;
    static constexpr double NIGHT = 8 * 3600;

    struct Options {
        double maxSeconds = 0; // of play, computed seconds included; 0: no cap of its own
        bool computeWaits = false;
        bool nights = false;
    };

    // Nothing, with error set, when the CSV cannot be written.
    static std::unique_ptr<BalanceBuyer> Attach(FrameLoop& loop, const std::string& csvFile,
                                                const Options& options, std::string& error);
    ~BalanceBuyer();
    // The last row (the run's end) and the file closed; false, with error set, when writing failed.
    bool Finish(std::string& error);

  private:
    BalanceBuyer() = default;
    void AfterFrame();
    // What the stage on screen paid since the last frame, in pieces' income, while it earns as measured.
    void Observe();
    void BuyAffordable();
    // With nothing left to buy on screen and no stage to open, to the nearest reached stage that has.
    void MoveToUnfinishedStage();
    void TakeNight();
    void ComputeWait();
    void WriteRow(double seconds);
    double Now() const;

    FrameLoop* _loop = nullptr;
    FrameCallbackId _callback;
    Options _options;
    std::FILE* _file = nullptr;
    std::string _fileName;
    bool _writeFailed = false;
    std::string _writeError;
    double _nextSample = 0;
    double _lastSampleTime = 0;
    double _lastSampleMoney = 0;
    double _spentSinceSample = 0;
    long long _bought = 0;
    int _levelsLeft = 0;
    double _doneAt = -1; // play time every stage was open and bought, -1 before

    double _computed = 0; // seconds of play computed rather than played
    double _away = 0;     // seconds away at night
    double _clockBase = 0;
    double _nextNight = PLAY_BEFORE_NIGHT;

    // What earns now, and what it was measured to pay.
    struct Earner {
        int stage = -1, popcorn = -1, object = -1, boosts = -1;
        bool operator==(const Earner&) const = default;
    };
    Earner _earner;
    double _measureFrom = 0;
    double _units = 0, _unitSeconds = 0;
    std::optional<double> _unitsPerSecond;
    double _moneyAfterFrame = 0;
    double _idlePaidBefore = 0;
};

} // namespace kw
