#include "app/kernelworks/BalanceBuyer.h"

#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#if defined(KERNELWORKS_HAS_GAME) && __has_include("game/core/GameManager.h")
#include "game/core/GameManager.h"
#include "game/core/OfflineEarnings.h"
#include "game/core/StageManager.h"
#include "game/machine/Spawner.h"
#include "game/save/DataManager.h"
#define KERNELWORKS_BALANCE_GAME 1
#endif

namespace kw {

namespace {
// Enough for any realistic burst of cheap levels in one frame, and a stop for a handler that takes money
// and gives no level.
constexpr int MAX_BUYS_PER_FRAME = 32;
// A computed wait ends at least this often, so the game's own timers get a frame now and then.
constexpr int MAX_COMPUTED_SECONDS = 3600;
} // namespace

std::unique_ptr<BalanceBuyer> BalanceBuyer::Attach(FrameLoop& loop, const std::string& csvFile,
                                                   const Options& options, std::string& error) {
    std::unique_ptr<BalanceBuyer> b(new BalanceBuyer());
    b->_file = std::fopen(csvFile.c_str(), "w");
    if (!b->_file) {
        error = "cannot write the balance samples " + csvFile + ": " + std::strerror(errno);
        return nullptr;
    }
    b->_fileName = csvFile;
    b->_options = options;
    if (std::fprintf(b->_file, "%s\n", CSV_HEADER) < 0) b->_writeFailed = true;
    b->_loop = &loop;
    BalanceBuyer* self = b.get();
    // The calendar moves with the play and the nights, so saves and offline earnings see the model's days.
    b->_clockBase = std::floor(WallClock::UtcSeconds());
    WallClock::SetSource([self] { return self->_clockBase + self->Now() + self->_away; });
    // After the frame's deferred work, so that a stage switched this frame is already set up.
    b->_callback = loop.Add(FramePhase::EndOfFrame, [self](float) { self->AfterFrame(); });
    return b;
}

BalanceBuyer::~BalanceBuyer() {
    if (_loop) _loop->Remove(_callback);
    if (_file) std::fclose(_file);
    WallClock::Reset();
}

double BalanceBuyer::Now() const {
    return Time::time + _computed;
}

#ifdef KERNELWORKS_BALANCE_GAME

namespace {

using game::GameManager;
using game::StageManager;

struct Purchase {
    double price;
    bool lastCoin; // money equal to the price will do
    int kind;      // 0 popcorn, 1 income, 2 object, 3 next stage
};

// What the stage on screen offers, by the controller's own prices and affordability rules: the popcorn
// upgrade and a new stage may spend the last coin, the income and object upgrades need more than their price.
int Purchases(const GameManager& gm, Purchase (&out)[4]) {
    int count = 0;
    if (gm.Current_Popcorn_Level < gm.Current_Popcorn_Max_Level)
        out[count++] = {GameManager::UpgradePrice(gm.Current_Popcorn_Base_Price,
                                                  gm.Current_Popcorn_Upgrade_Scope, gm.Current_Popcorn_Level),
                        true, 0};
    if (gm.Current_Income_Level < gm.Current_Income_Max_Level)
        out[count++] = {GameManager::UpgradePrice(gm.Current_Income_Upgrade_Base_Price,
                                                  gm.Current_Income_Upgrade_Scope, gm.Current_Income_Level),
                        false, 1};
    if (gm.Current_Object_Level < gm.Current_Obj_Max_Level)
        out[count++] = {GameManager::UpgradePrice(gm.Current_Object_Base_Price,
                                                  gm.Current_Object_Upgrade_Scope, gm.Current_Object_Level),
                        false, 2};
    if (gm.Current_Stage_Level == gm.Current_Max_Stage_Level &&
        gm.Current_Stage_Level < GameManager::LAST_STAGE && gm.NextLevel_Button)
        out[count++] = {gm.Current_NextLevel_Price, true, 3};
    return count;
}

bool Affordable(const Purchase& p, double money) {
    return std::isfinite(p.price) && (p.lastCoin ? money >= p.price : money > p.price);
}

StageManager* StageOf(const GameManager& gm, int i) {
    return gm.Stage_Group[i] ? gm.Stage_Group[i]->GetComponent<StageManager>() : nullptr;
}

int LevelsLeft(const StageManager& s) {
    return std::max(0, s.Popcorn_Max_Level - s.Popcorn_Level) +
           std::max(0, s.Income_Max_Level - s.Income_Level) + std::max(0, s.Obj_Max_Level - s.Object_Level);
}

int BoostFlags(const GameManager& gm) {
    const game::Spawner* sp = gm._spawner.Get();
    return int(gm.RV_Spawn_Double_bool) | int(gm.RV_Income_Double_bool) << 1 |
           int(gm.RV_Super_Fever_bool) << 2 | int(gm.RV_GoldPop_bool) << 3 | int(sp && sp->isFever) << 4 |
           int(sp && sp->isSuperFever) << 5 | int(sp && sp->isGold) << 6;
}

} // namespace

void BalanceBuyer::AfterFrame() {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) return;
    Observe();
    BuyAffordable();
    MoveToUnfinishedStage();
    if (_options.nights && Now() + 1e-9 >= _nextNight) TakeNight();
    if (_options.computeWaits) ComputeWait();
    _moneyAfterFrame = gm->Money;

    _levelsLeft = 0;
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i)
        if (const StageManager* s = StageOf(*gm, i)) _levelsLeft += LevelsLeft(*s);
    if (Now() + 1e-9 >= _nextSample) {
        WriteRow(Now());
        _nextSample = std::floor(Now() + 1e-9) + 1.0;
    }
    const bool done = gm->Current_Max_Stage_Level >= GameManager::LAST_STAGE && _levelsLeft == 0;
    if (done && _doneAt < 0) _doneAt = Now();
    if ((_doneAt >= 0 && Now() + 1e-9 >= _doneAt + PLAY_AFTER_LAST_STAGE) ||
        (_options.maxSeconds > 0 && Now() + 1e-9 >= _options.maxSeconds))
        Application::Quit();
}

void BalanceBuyer::Observe() {
    GameManager& gm = *GameManager::instance.Get();
    const double idle = gm.Stats.IdlePaid - _idlePaidBefore;
    _idlePaidBefore = gm.Stats.IdlePaid;
    // Pieces at the goals, dyes, orders and the store: what the stage on screen earns, in pieces' income.
    const double earned = gm.Money - _moneyAfterFrame - idle;
    const Earner now{gm.Current_Stage_Level, gm.Current_Popcorn_Level, gm.Current_Object_Level,
                     BoostFlags(gm)};
    if (!(now == _earner)) {
        _earner = now;
        _unitsPerSecond.reset();
        _units = _unitSeconds = 0;
        _measureFrom = Time::time + WARM_UP;
        return;
    }
    if (Time::time < _measureFrom || !(gm.temp_money > 0)) return;
    _units += earned / gm.temp_money;
    _unitSeconds += Time::deltaTime;
    if (_unitSeconds + 1e-9 >= MEASURE) _unitsPerSecond = std::max(0.0, _units / _unitSeconds);
}

void BalanceBuyer::BuyAffordable() {
    GameManager* gm = GameManager::instance.Get();
    for (int n = 0; n < MAX_BUYS_PER_FRAME; ++n) {
        const double money = gm->Money;
        Purchase options[4];
        const int count = Purchases(*gm, options);
        const Purchase* best = nullptr;
        for (int i = 0; i < count; ++i)
            if (Affordable(options[i], money) && (!best || options[i].price < best->price))
                best = &options[i];
        if (!best) break;

        const int stagesBefore = gm->Current_Max_Stage_Level;
        const int levelsBefore =
            gm->Current_Popcorn_Level + gm->Current_Income_Level + gm->Current_Object_Level;
        switch (best->kind) {
        case 0:
            gm->Popcorn_Upgrade();
            break;
        case 1:
            gm->Income_Upgrade();
            break;
        case 2:
            gm->Obj_Upgrade();
            break;
        default:
            gm->NextLevel_Button->onClick.Invoke();
            break; // the stage handler is the button's
        }
        const bool boughtLevel =
            best->kind != 3 &&
            gm->Current_Popcorn_Level + gm->Current_Income_Level + gm->Current_Object_Level > levelsBefore;
        const bool boughtStage = best->kind == 3 && gm->Current_Max_Stage_Level > stagesBefore;
        if (!boughtLevel && !boughtStage) break; // the controller refused; try again next frame
        _spentSinceSample += std::max(0.0, money - gm->Money);
        if (boughtLevel) ++_bought;
    }
}

void BalanceBuyer::MoveToUnfinishedStage() {
    GameManager& gm = *GameManager::instance.Get();
    const int current = gm.Current_Stage_Level;
    const StageManager* here = StageOf(gm, current);
    if (!here || LevelsLeft(*here) > 0) return;
    if (current == gm.Current_Max_Stage_Level && current < GameManager::LAST_STAGE)
        return; // saving for the next
    int target = -1;
    for (int i = 0; i <= gm.Current_Max_Stage_Level && target < 0; ++i)
        if (const StageManager* s = StageOf(gm, i); s && LevelsLeft(*s) > 0) target = i;
    // The arrows, one stage a frame: going back, and forward to a stage already reached, are free.
    if (target >= 0 && target < current && gm.Previous_Button)
        gm.Previous_Button->onClick.Invoke();
    else if (target > current && gm.NextLevel_Button)
        gm.NextLevel_Button->onClick.Invoke();
}

void BalanceBuyer::TakeNight() {
    _nextNight += PLAY_BEFORE_NIGHT;
    game::DataManager* dm = game::DataManager::instance.Get();
    GameManager* gm = GameManager::instance.Get();
    game::OfflineEarnings* offline = gm->GetComponent<game::OfflineEarnings>();
    if (!dm || !offline) return;
    // Leaving saves, as a quit does; coming back, the start's offer is taken at once.
    dm->Save_Data();
    _away += NIGHT;
    offline->Offer(dm->Record().Last_Save_Time, dm->SavePath());
    offline->Collect();
}

void BalanceBuyer::ComputeWait() {
    GameManager& gm = *GameManager::instance.Get();
    if (!_unitsPerSecond || BoostFlags(gm) != 0) return;
    Purchase options[4];
    const int count = Purchases(gm, options);
    if (count == 0) return;
    double cheapest = INFINITY;
    for (int i = 0; i < count; ++i) {
        if (Affordable(options[i], gm.Money)) return; // the next frame buys it
        cheapest = std::min(cheapest, options[i].price);
    }
    // Each second: what the stage on screen was measured to pay, and the others' idle income.
    double perSecond = *_unitsPerSecond * gm.temp_money;
    for (int i = 0; i < GameManager::STAGE_COUNT; ++i)
        if (i != gm.Current_Stage_Level && std::isfinite(gm.MPS_value[i]) && gm.MPS_value[i] > 0)
            perSecond += gm.MPS_value[i];
    if (!(perSecond > 0) || !std::isfinite(cheapest) || (cheapest - gm.Money) / perSecond < MIN_COMPUTED_WAIT)
        return;

    int limit = MAX_COMPUTED_SECONDS;
    if (_options.maxSeconds > 0) limit = std::min(limit, int(std::floor(_options.maxSeconds - Now())));
    if (_options.nights) limit = std::min(limit, int(std::floor(_nextNight - Now())));
    double money = gm.Money;
    bool affordable = false;
    for (int seconds = 0; seconds < limit && !affordable; ++seconds) {
        money += perSecond;
        _computed += 1;
        if (Now() + 1e-9 >= _nextSample) {
            // The row of that second, as a played second would have written it.
            gm.Money = money;
            WriteRow(Now());
            _nextSample = std::floor(Now() + 1e-9) + 1.0;
        }
        for (int i = 0; i < count && !affordable; ++i)
            affordable = Affordable(options[i], money);
    }
    gm.Money = money;
}

void BalanceBuyer::WriteRow(double seconds) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || !_file) return;
    const double dt = seconds - _lastSampleTime;
    // Earned money: what the balance gained plus what the buyer spent since the last row.
    const double income = dt > 1e-6 ? (gm->Money - _lastSampleMoney + _spentSinceSample) / dt : 0.0;
    if (std::fprintf(_file, "%.3f,%d,%d,%.17g,%.17g,%d,%d,%d,%lld,%d,%.0f\n", seconds,
                     gm->Current_Max_Stage_Level + 1, gm->Current_Stage_Level + 1, gm->Money, income,
                     gm->Current_Popcorn_Level, gm->Current_Income_Level, gm->Current_Object_Level, _bought,
                     _levelsLeft, _computed) < 0)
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
void BalanceBuyer::Observe() {}
void BalanceBuyer::BuyAffordable() {}
void BalanceBuyer::MoveToUnfinishedStage() {}
void BalanceBuyer::TakeNight() {}
void BalanceBuyer::ComputeWait() {}
void BalanceBuyer::WriteRow(double) {}

#endif

bool BalanceBuyer::Finish(std::string& error) {
    if (!_file) return true;
    if (Now() > _lastSampleTime + 1e-6) WriteRow(Now());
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
