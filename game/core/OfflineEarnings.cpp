/*
 * Offers the player money for the time since the last save and pays it on a button press. Start
 * hooks up the button and begins a coroutine that waits for the controller to have a stage, then
 * hands the recorded save time to Offer. Offer works out the sum, holds it in Pending_Money and
 * shows the panel. The balance changes only in Collect, which empties Pending_Money so that an
 * offer is paid once.
 */
#include "game/core/OfflineEarnings.h"

#include "game/core/GameManager.h"
#include "game/save/DataManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
constexpr const char* TAG = "OfflineEarnings";
constexpr double MAX_MONEY = std::numeric_limits<double>::max();
} // namespace

// A controller on the same object goes before the global instance; null when there is neither.
GameManager* OfflineEarnings::Controller() const {
    if (GameManager* own = GetComponent<GameManager>()) return own;
    return GameManager::instance.Get();
}

// When switched off, neither the button nor the offer is set up. A missing button is logged, but
// the offer still runs.
void OfflineEarnings::Start() {
    if (!Offline_Earnings_On) return;
    if (Collect_Button)
        Collect_Button->onClick.AddListener([this] { Collect(); });
    else
        kw::Log::Error(TAG, "Collect_Button: unset; offline earnings cannot be collected", Path());
    StartCoroutine(Cor_OfferAtStart());
}

kw::Routine OfflineEarnings::Cor_OfferAtStart() {
    // The estimate needs every reached stage set up, which the controller does on its first frame.
    co_await kw::WaitUntil{[this] {
        const GameManager* gm = Controller();
        return gm && gm->Current_StageManager;
    }};
    DataManager* dm = DataManager::instance.Get();
    // A first start has no record and nothing to pay; that is no fault worth a line.
    if (!dm || !dm->AtStart().existed) co_return;
    Offer(dm->AtStart().lastSaveTime, dm->SavePath());
}

// Adds income times rate for stages 0 up to and including the highest reached. Incomes 10 and 50
// at rates 2 and 0.5 give 20 + 25 = 45 a second.
double OfflineEarnings::IdleIncomePerSecond(const GameManager& gm) {
    double sum = 0;
    for (int i = 0; i <= gm.Current_Max_Stage_Level && i < GameManager::STAGE_COUNT; ++i) {
        const double v = gm.Stage_Income[i] * gm.MPS_Temp[i];
        // One bad product would spoil the whole sum, so it is left out and the other stages still
        // count.
        if (std::isfinite(v) && v > 0) sum += v;
    }
    return std::isfinite(sum) ? sum : MAX_MONEY;
}

double OfflineEarnings::Earned(double perSecond, double awaySeconds) {
    // Written as negated comparisons so that NaN also ends here and pays nothing.
    if (!(awaySeconds >= MIN_AWAY_SECONDS) || !(perSecond > 0)) return 0;
    const double seconds = std::min(awaySeconds, MAX_AWAY_SECONDS);
    // An infinite rate is cut to the largest double first; the product can still overflow, which
    // the next line catches.
    const double earned = std::min(perSecond, MAX_MONEY) * seconds;
    return std::isfinite(earned) ? earned : MAX_MONEY;
}

// Counts whole minutes and drops the hours below 60: 5400 seconds read as 1 hour 30 minutes, 59
// seconds as 0 minutes.
std::string OfflineEarnings::AwayText(double awaySeconds) {
    const long long minutes =
        std::isfinite(awaySeconds) && awaySeconds > 0 ? (long long)(awaySeconds / 60) : 0;
    std::string text = "你离开了 ";
    if (minutes >= 60) text += std::to_string(minutes / 60) + " 小时 ";
    text += std::to_string(minutes % 60) + " 分钟";
    // The limit in this text is fixed wording, so a change to MAX_AWAY_SECONDS needs a change here
    // too.
    if (awaySeconds > MAX_AWAY_SECONDS) text += "\n（最多计算 2 小时）";
    return text;
}

std::string OfflineEarnings::EarnedText(double money) {
    return "+" + GameManager::ToCurrencyString(money, 0);
}

void OfflineEarnings::Offer(const std::optional<double>& lastSaveTime, const std::string& saveFile) {
    GameManager* gm = Controller();
    if (!gm) {
        kw::Log::Error(TAG, "no game controller; no offline earnings", Path());
        return;
    }
    // Clears any earlier offer first, so the early returns below leave nothing to collect.
    Pending_Money = 0;
    Away_Seconds = 0;
    if (!lastSaveTime) {
        kw::Log::Warning(TAG,
                         "save file '" + saveFile + "' has no Last_Save_Time; no offline earnings this time",
                         saveFile);
        return;
    }
    const double now = kw::WallClock::UtcSeconds();
    const double away = now - *lastSaveTime;
    if (!std::isfinite(away) || away < 0) {
        // The clock was set back, or the save comes from a clock ahead of this one: no way to tell how long
        // the player was gone, so nothing is paid rather than something made up.
        kw::Log::Warning(TAG,
                         "save file '" + saveFile + "' field 'Last_Save_Time' is " +
                             std::to_string((long long)*lastSaveTime) + ", later than the clock's " +
                             std::to_string((long long)now) + "; no offline earnings this time",
                         saveFile);
        return;
    }
    const double earned = Earned(IdleIncomePerSecond(*gm), away);
    // Too short an absence or no income ends here, without showing the panel.
    if (earned <= 0) return;
    Pending_Money = earned;
    Away_Seconds = away;
    if (!Welcome_Panel) {
        kw::Log::Error(TAG, "Welcome_Panel: unset; offline earnings are not offered", Path());
        // With no panel to show, the sum is dropped, so a later Collect pays nothing.
        Pending_Money = 0;
        return;
    }
    if (Away_Text) Away_Text->text = AwayText(away);
    if (Earned_Text) Earned_Text->text = EarnedText(earned);
    Welcome_Panel->SetActive(true);
}

// Hides the panel even when there is nothing to pay. A second press finds Pending_Money at zero
// and returns before touching the balance.
void OfflineEarnings::Collect() {
    GameManager* gm = Controller();
    if (Welcome_Panel) Welcome_Panel->SetActive(false);
    if (!gm || !(Pending_Money > 0)) return;
    const double money = gm->Money + Pending_Money;
    gm->Money = std::isfinite(money) ? money : MAX_MONEY;
    Pending_Money = 0;
    // Saves last, once the balance holds the payment and the pending sum is cleared.
    if (DataManager* dm = DataManager::instance.Get()) dm->Save_Data();
}

} // namespace game
