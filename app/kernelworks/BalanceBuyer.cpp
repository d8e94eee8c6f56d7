#include "app/kernelworks/BalanceBuyer.h"

#include "platform/engine/Application.h"
#include "platform/engine/Time.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#if defined(KERNELWORKS_HAS_GAME) && __has_include("game/core/GameManager.h")
#include "game/core/GameManager.h"
#define KERNELWORKS_BALANCE_GAME 1
#endif

namespace kw {

namespace {
// Enough for any realistic burst of cheap levels in one frame, and a stop for a handler that takes money
// and gives no level.
constexpr int MAX_BUYS_PER_FRAME = 32;
} // namespace

std::unique_ptr<BalanceBuyer> BalanceBuyer::Attach(FrameLoop& loop, const std::string& csvFile, std::string& error) {
    std::unique_ptr<BalanceBuyer> b(new BalanceBuyer());
    b->_file = std::fopen(csvFile.c_str(), "w");
    if (!b->_file) {
        error = "cannot write the balance samples " + csvFile + ": " + std::strerror(errno);
        return nullptr;
    }
    b->_fileName = csvFile;
    if (std::fprintf(b->_file, "%s\n", CSV_HEADER) < 0) b->_writeFailed = true;
    b->_loop = &loop;
    BalanceBuyer* self = b.get();
    // After the frame's deferred work, so that a stage switched this frame is already set up.
    b->_callback = loop.Add(FramePhase::EndOfFrame, [self](float) { self->AfterFrame(); });
    return b;
}

BalanceBuyer::~BalanceBuyer() {
    if (_loop) _loop->Remove(_callback);
    if (_file) std::fclose(_file);
}

#ifdef KERNELWORKS_BALANCE_GAME

void BalanceBuyer::AfterFrame() {
    using game::GameManager;
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    for (int n = 0; n < MAX_BUYS_PER_FRAME; ++n) {
        // The controller's own rule per purchase: the popcorn upgrade and a new stage may spend the last
        // coin, the income and object upgrades need more than their price.
        struct Option {
            double price;
            bool affordable;
            int kind;
        };
        const double money = gm->Money;
        Option options[4];
        int count = 0;
        if (gm->Current_Popcorn_Level < gm->Current_Popcorn_Max_Level) {
            const double p = GameManager::UpgradePrice(gm->Current_Popcorn_Base_Price,
                                                       gm->Current_Popcorn_Upgrade_Scope, gm->Current_Popcorn_Level);
            options[count++] = {p, money >= p, 0};
        }
        if (gm->Current_Income_Level < gm->Current_Income_Max_Level) {
            const double p = GameManager::UpgradePrice(gm->Current_Income_Upgrade_Base_Price,
                                                       gm->Current_Income_Upgrade_Scope, gm->Current_Income_Level);
            options[count++] = {p, money > p, 1};
        }
        if (gm->Current_Object_Level < gm->Current_Obj_Max_Level) {
            const double p = GameManager::UpgradePrice(gm->Current_Object_Base_Price,
                                                       gm->Current_Object_Upgrade_Scope, gm->Current_Object_Level);
            options[count++] = {p, money > p, 2};
        }
        const bool nextStage = gm->Current_Stage_Level == gm->Current_Max_Stage_Level &&
                               gm->Current_Stage_Level < GameManager::LAST_STAGE && gm->NextLevel_Button;
        if (nextStage) options[count++] = {gm->Current_NextLevel_Price, money >= gm->Current_NextLevel_Price, 3};

        const Option* best = nullptr;
        for (int i = 0; i < count; ++i)
            if (options[i].affordable && std::isfinite(options[i].price) && (!best || options[i].price < best->price))
                best = &options[i];
        if (!best) break;

        const int stagesBefore = gm->Current_Max_Stage_Level;
        const int levelsBefore = gm->Current_Popcorn_Level + gm->Current_Income_Level + gm->Current_Object_Level;
        switch (best->kind) {
        case 0: gm->Popcorn_Upgrade(); break;
        case 1: gm->Income_Upgrade(); break;
        case 2: gm->Obj_Upgrade(); break;
        default: gm->NextLevel_Button->onClick.Invoke(); break; // the stage handler is the button's
        }
        const bool boughtLevel = best->kind != 3 && gm->Current_Popcorn_Level + gm->Current_Income_Level +
                                                            gm->Current_Object_Level > levelsBefore;
        const bool boughtStage = best->kind == 3 && gm->Current_Max_Stage_Level > stagesBefore;
        if (!boughtLevel && !boughtStage) break; // the controller refused; try again next frame
        _spentSinceSample += std::max(0.0, money - gm->Money);
        if (boughtLevel) ++_bought;
    }
    if (Time::time + 1e-9 >= _nextSample) {
        WriteRow(Time::time);
        _nextSample += 1.0;
    }
    if (gm->Current_Max_Stage_Level >= GameManager::LAST_STAGE) {
        if (_lastStageAt < 0) _lastStageAt = Time::time;
        if (Time::time + 1e-9 >= _lastStageAt + PLAY_AFTER_LAST_STAGE) Application::Quit();
    }
}

void BalanceBuyer::WriteRow(double seconds) {
    game::GameManager* gm = game::GameManager::instance.Get();
    if (!gm || !_file) return;
    const double dt = seconds - _lastSampleTime;
    // Earned money: what the balance gained plus what the buyer spent since the last row.
    const double income = dt > 1e-6 ? (gm->Money - _lastSampleMoney + _spentSinceSample) / dt : 0.0;
    if (std::fprintf(_file, "%.3f,%d,%d,%.17g,%.17g,%d,%d,%d,%lld\n", seconds, gm->Current_Max_Stage_Level + 1,
                     gm->Current_Stage_Level + 1, gm->Money, income, gm->Current_Popcorn_Level,
                     gm->Current_Income_Level, gm->Current_Object_Level, _bought) < 0)
        _writeFailed = true;
    // Rows are read while the run goes on, for the progress bar. A full disk shows here, not in fprintf.
    if (std::fflush(_file) != 0 && !_writeFailed) {
        _writeFailed = true;
        _writeError = std::strerror(errno);
    }
    _lastSampleTime = seconds;
    _lastSampleMoney = gm->Money;
    _spentSinceSample = 0;
}

#else

void BalanceBuyer::AfterFrame() {}
void BalanceBuyer::WriteRow(double) {}

#endif

bool BalanceBuyer::Finish(std::string& error) {
    if (!_file) return true;
    if (Time::time > _lastSampleTime + 1e-6) WriteRow(Time::time);
    if (_loop) _loop->Remove(_callback);
    _loop = nullptr;
    const bool closed = std::fclose(_file) == 0;
    _file = nullptr;
    if (_writeFailed || !closed) {
        error = "writing the balance samples " + _fileName + " failed" +
                (_writeError.empty() ? std::string() : ": " + _writeError);
        return false;
    }
    return true;
}

} // namespace kw
