#pragma once
// The balance report's player inside one headless run: after each frame it buys the cheapest upgrade or
// stage the money affords, through the game controller's own handlers, and writes one CSV row of money,
// income, stage and upgrade levels per second of game time. Once every stage is open it plays on for
// PLAY_AFTER_LAST_STAGE seconds and ends the run: what the report asks is answered by then.
#include "platform/engine/FrameLoop.h"

#include <cstdio>
#include <memory>
#include <string>

namespace kw {

class BalanceBuyer {
  public:
    static constexpr const char* CSV_HEADER =
        "seconds,stages_unlocked,stage_on_screen,money,income_per_second,popcorn_level,income_level,"
        "object_level,upgrades_bought";
    // Game seconds played after the last stage opens, so the curves show a little of it.
    static constexpr double PLAY_AFTER_LAST_STAGE = 30;

    // Nothing, with error set, when the CSV cannot be written.
    static std::unique_ptr<BalanceBuyer> Attach(FrameLoop& loop, const std::string& csvFile, std::string& error);
    ~BalanceBuyer();
    // The last row (the run's end) and the file closed; false, with error set, when writing failed.
    bool Finish(std::string& error);

  private:
    BalanceBuyer() = default;
    void AfterFrame();
    void WriteRow(double seconds);

    FrameLoop* _loop = nullptr;
    FrameCallbackId _callback;
    std::FILE* _file = nullptr;
    std::string _fileName;
    bool _writeFailed = false;
    std::string _writeError;
    double _nextSample = 0;
    double _lastSampleTime = 0;
    double _lastSampleMoney = 0;
    double _spentSinceSample = 0;
    long long _bought = 0;
    double _lastStageAt = -1; // game time the last stage opened, -1 before
};

} // namespace kw
