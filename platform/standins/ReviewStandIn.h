#pragma once
// A review service that behaves like the store's: a request completes after a short latency with the
// error code of its settings; a launch shows a rating sheet (five stars, submit, not now) over the game
// on the overlay layer and completes when the player closes it. What the player chose is kept.
#include "platform/services/IReviewService.h"

#include <memory>
#include <vector>

namespace kw {

class GameObject;

struct ReviewStandInSettings {
    float latency = 0.4f; // game seconds until a request completes
    int errorCode = 0;    // what every request ends with; 0 is success
};

class ReviewStandIn : public IReviewService, public std::enable_shared_from_this<ReviewStandIn> {
  public:
    static constexpr int STAR_COUNT = 5;
    static constexpr const char* SHEET_NAME = "Review_Sheet";

    explicit ReviewStandIn(ReviewStandInSettings settings = {}) : _settings(settings) {}

    std::shared_ptr<IReviewClient> CreateClient() override;

    ReviewStandInSettings& Settings() { return _settings; }
    int Requests() const { return _requests; }
    int Launches() const { return _launches; }
    // Stars given at each closed sheet, 0 for "not now", in order.
    const std::vector<int>& Ratings() const { return _ratings; }
    // The open sheet, null when none is shown.
    GameObject* Sheet() const;

    // What the sheet's buttons do; public so a test or a script can play the player.
    void Rate(int stars);
    void Submit();
    void NotNow();

  private:
    class Client;
    class Request;
    class Launch;
    std::shared_ptr<const ReviewOperation> StartRequest();
    std::shared_ptr<const ReviewOperation> StartLaunch(const ReviewInfo& info);
    void BuildSheet();
    void CloseSheet(int stars);
    void PaintStars();

    ReviewStandInSettings _settings;
    int _requests = 0;
    int _launches = 0;
    std::uint64_t _nextInfo = 1;
    std::vector<int> _ratings;
    int _stars = 0;
    struct SheetState;
    std::shared_ptr<SheetState> _sheet;
};

} // namespace kw
