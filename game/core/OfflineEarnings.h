#pragma once
// Offline earnings: at start, when the last save is at least a minute old, a welcome-back panel offers the
// money the reached stages would have made meanwhile at the controller's own off-screen estimate (each
// stage's income per piece × its pieces per second), for at most two hours; its button pays it once and
// saves. A save time that is missing or later than now pays nothing and says so in one log line. Switched
// off, nothing of it runs.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>

namespace game {

class GameManager;

class OfflineEarnings : public kw::Component {
  public:
    // Shorter absences are a restart, not a return.
    static constexpr double MIN_AWAY_SECONDS = 60;
    // The machine does not run on unattended for ever.
    static constexpr double MAX_AWAY_SECONDS = 2 * 3600;

    bool Offline_Earnings_On = true;
    kw::Ref<kw::GameObject> Welcome_Panel;
    kw::Ref<kw::UI::Text> Away_Text;
    kw::Ref<kw::UI::Text> Earned_Text;
    kw::Ref<kw::UI::Button> Collect_Button;

    // What the panel offers and has not paid yet (0 when nothing is offered), and the absence it is for.
    double Pending_Money = 0;
    double Away_Seconds = 0;

    const char* TypeName() const override { return "OfflineEarnings"; }

    void Start() override;

    // Money per second of every reached stage as the controller estimates stages off screen, boosts
    // left out: none runs while the player is away. Terms that are not finite and positive count 0.
    static double IdleIncomePerSecond(const GameManager& gm);
    // What perSecond earns in awaySeconds: nothing under a minute, at most two hours' worth, never
    // negative or infinite.
    static double Earned(double perSecond, double awaySeconds);
    // "你离开了 …" with the time away in hours and minutes.
    static std::string AwayText(double awaySeconds);
    static std::string EarnedText(double money);

    // Offers what was earned since lastSaveTime (UTC seconds) by the calendar clock's now: shows the panel
    // when there is something to pay, logs one line when the time is missing or in the future. The start
    // does this with the record as first loaded; a tool that lets the clock jump may do it again.
    void Offer(const std::optional<double>& lastSaveTime, const std::string& saveFile);
    // The panel's button: pays what is offered into Money, once, saves and hides the panel.
    void Collect();

  private:
    kw::Routine Cor_OfferAtStart();
    GameManager* Controller() const;
};

} // namespace game
