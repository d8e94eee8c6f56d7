#include "game/core/GameManager.h"
#include "game/core/HudWidgets.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/tween/Tweens.h"
#include "platform/ui/Canvas.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace game {

namespace {

constexpr const char* TAG = "GameManager";

std::array<std::string, GameManager::UNIT_COUNT> MakeCurrencyUnits() {
    std::array<std::string, GameManager::UNIT_COUNT> units;
    const char* named[] = {"", "K", "M", "B", "T", "aa", "bb", "cc", "dd", "ee", "ff", "gg", "hh", "ii"};
    int i = 0;
    for (const char* n : named)
        units[i++] = n;
    for (char c = 'n'; c <= 'z'; ++c)
        units[i++] = std::string(1, c);
    // Pairs from "aa" on; "aa", "bb" and "cc" come round a second time, as players have always seen them.
    for (int k = 0; i < GameManager::UNIT_COUNT; ++k)
        units[i++] = {char('a' + k / 26), char('a' + k % 26)};
    return units;
}

// Fixed-point text of v (v >= 0) rounded half away from zero, always with a point '.' whatever the locale.
std::string Fixed(double v, int decimals) {
    // 60 decimals hold the exact binary value of any double this routine sees (below 10^4), so rounding
    // on the digit string is exact.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 60);
    // A view, not a string: the 60-decimal text is too long to be kept without an allocation.
    const std::string_view exact(buf, std::size_t(res.ptr - buf));
    const std::size_t point = exact.find('.');
    std::string digits(exact.substr(0, point));
    digits.append(exact.substr(point + 1, std::size_t(decimals)));
    const bool up = exact[point + 1 + decimals] >= '5';
    if (up) {
        int k = int(digits.size()) - 1;
        for (; k >= 0 && digits[k] == '9'; --k)
            digits[k] = '0';
        if (k < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[k];
    }
    if (decimals == 0) return digits;
    return digits.substr(0, digits.size() - decimals) + "." + digits.substr(digits.size() - decimals);
}

std::string RemoveAll(std::string text, const std::string& what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

} // namespace

const std::array<std::string, GameManager::UNIT_COUNT> GameManager::CurrencyUnits = MakeCurrencyUnits();

void GameManager::Awake() {
    if (!instance) {
        instance = this;
        kw::Application::targetFrameRate = 60;
    }
    StartCoroutine(Cor_Update());
    Init();
    _audio.clear();
    for (kw::AudioPlayer* player : gameObject()->GetComponents<kw::AudioPlayer>())
        _audio.emplace_back(player);
    _maincam = kw::Camera::main();
}

void GameManager::Init() {
    // Stages are made from their templates when first entered; a scene's array never stands in for them.
    for (auto& slot : Stage_Group)
        slot.Reset();
    // A missing hint is reported at start-up with the rest of the HUD.
    if (TapToSpawn_Img)
        kw::Tweens::DOScale(TapToSpawn_Img->transform(), TAP_HINT_PULSE, TAP_HINT_PULSE_TIME)
            .SetRelative()
            .SetEase(kw::Ease::Linear)
            .SetLoops(-1, kw::LoopType::Yoyo);
    // The fever button breathes, so a full gauge is hard to miss.
    if (Auto_Button)
        kw::Tweens::DOScale(Auto_Button->transform(), FEVER_BUTTON_PULSE, FEVER_BUTTON_PULSE_TIME)
            .SetRelative()
            .SetEase(kw::Ease::InOutSine)
            .SetLoops(-1, kw::LoopType::Yoyo);
    // Where the boost buttons and the order panel are parked, out of view.
    if (RV_Button_Group[0]) RV_x = hud::LocalX(RV_Button_Group[0]->gameObject());
    if (Order_Panel) Order_x = hud::LocalX(Order_Panel.Get());
}

void GameManager::ManagerAddMoney(int _type) {
    if (_type >= PIECE_TYPE0 && _type < PIECE_TYPE3)
        Money += temp_money;
    else if (_type == PIECE_TYPE3)
        Money += temp_money * 3;
}

std::string GameManager::ToCurrencyString(double number, int _num) {
    if (std::isnan(number) || (number > -1 && number < 1)) return "0";
    if (std::isinf(number)) return "Infinity";
    const std::string sign = number < 0 ? "-" : "";
    const double a = std::fabs(number);

    // Seven significant digits; the exponent is read from this rounded form, so 999,999.99 counts as 10^6.
    char sci[64];
    auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 6);
    const std::string text(sci, res.ptr);
    const std::size_t e_at = text.find('e');
    double m = 0;
    std::from_chars(text.data(), text.data() + e_at, m);
    const int e = std::atoi(text.c_str() + e_at + 1);

    if (e <= 2) return sign + std::to_string(static_cast<long long>(std::trunc(a)));

    const double v = m * std::pow(10.0, e % 3);
    int decimals = 1;
    if (_num == 1)
        decimals = e % 3 == 2 ? 0 : 1; // three-digit values have no room for a decimal on the button
    else if (_num == 3)
        decimals = 0;
    return sign + RemoveAll(Fixed(v, decimals), ".0") + CurrencyUnits[e / 3];
}

void GameManager::RefreshMoneyPerSecond() {
    temp_money = IncomePerPiece();
    const double factor = RV_Income_Double_bool ? 2 : 1;
    for (int i = 0; i < STAGE_COUNT; ++i)
        MPS_value[i] = Stage_Income[i] * factor * MPS_Temp[i];
}

void GameManager::PayIdleIncome() {
    // The stage on screen earns through its pieces only. A figure that went wrong pays nothing rather than
    // turning the player's money into something that cannot be saved.
    for (int i = 0; i < STAGE_COUNT; ++i)
        if (i != Current_Stage_Level && std::isfinite(MPS_value[i]) && MPS_value[i] > 0)
            Money += MPS_value[i];
}

std::string GameManager::MoneyPerSecondText(int stage) const {
    if (stage < 0 || stage >= STAGE_COUNT) return {};
    return ToCurrencyString(MPS_value[stage], 0) + "/s";
}

void GameManager::Add_Floating_Pool(int _count) {
    if (_count <= 0) return;
    if (!Floating_Waiting_Pool) {
        SetupError("Floating_Waiting_Pool", "unset; no floating money texts are made");
        return;
    }
    for (int i = 0; i < _count; ++i) {
        kw::GameObject* text =
            kw::Resources::Instantiate(FLOATING_MONEY_TEMPLATE, Floating_Waiting_Pool.Get());
        if (!text) {
            SetupError(FLOATING_MONEY_TEMPLATE, "cannot be made: " + kw::Resources::LastError());
            return;
        }
        text->transform()->SetPosition(Floating_Waiting_Pool->position());
        text->SetActive(false);
        if (auto* canvas = text->GetComponent<kw::Canvas>()) {
            canvas->worldCamera = _maincam.Get();
            canvas->sortingOrder = Floating_Count;
        } else {
            SetupError(std::string(FLOATING_MONEY_TEMPLATE) + " Canvas",
                       "the template's root has no Canvas; its texts keep their drawing order");
        }
        ++Floating_Count;
    }
}

void GameManager::Add_Order_count(Order _order) {
    if (_order == Order_State) ++Order_Current_Count;
}

double GameManager::UpgradePrice(double base, float factor, int level) {
    return base * double(std::pow(factor, float(level)));
}

double GameManager::IncomeAtLevel(double base, float factor, int level) {
    return base * level + base * double(std::pow(factor, float(level)));
}

std::string GameManager::PlayTimeKey(int stage) {
    return std::to_string(stage + 1) + "_Stage";
}

std::string GameManager::PlayTimeValue(float seconds) {
    // Whole seconds, the fraction dropped; a clock that went wrong reads 0 rather than garbage.
    const long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    return std::to_string(whole) + "s";
}

const char* GameManager::PopcornButtonLabel(int stage) {
    return stage == 1 ? "添加珠宝" : "添加爆米花";
}

void GameManager::SetupError(const std::string& field, const std::string& what, const std::string& context) {
    if (!_reportedFields.insert(field).second) return;
    kw::Log::Error(TAG, field + ": " + what, context.empty() ? Path() : context);
}

} // namespace game
