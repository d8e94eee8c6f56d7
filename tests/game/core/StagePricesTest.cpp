#include "game/core/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using game::GameManager;

namespace {

// Powers are taken in single precision and widened, as the prices players have seen were computed; the
// cents this leaves matter where a price is compared with money.
TEST(StagePrices, PowersInSinglePrecisionAsPlayersHaveSeenThem) {
    struct Row {
        double base;
        float factor;
        int level;
        double price;
    };
    const Row prices[] = {
        {100, 1.2f, 1, 120.00000476837158},
        {100, 5, 3, 12500},
        {500, 10, 2, 50000},
    };
    for (const Row& r : prices)
        EXPECT_EQ(GameManager::UpgradePrice(r.base, r.factor, r.level), r.price)
            << r.factor << "^" << r.level;
    // Past the single-precision range the price is infinite, never a wrapped or negative number.
    EXPECT_EQ(GameManager::UpgradePrice(100, 5, 56), std::numeric_limits<double>::infinity());
    EXPECT_EQ(GameManager::ToCurrencyString(GameManager::UpgradePrice(100, 5, 56), 0), "Infinity");

    // U x L + U x T^L: 1 and 2.1 with U = 1 and T = 1.1, the 2.1 carrying single precision's error.
    const Row incomes[] = {
        {1, 1.1f, 0, 1}, {1, 1.1f, 1, 2.100000023841858}, {8, 1.1f, 1, 16.800000190734863}};
    for (const Row& r : incomes)
        EXPECT_EQ(GameManager::IncomeAtLevel(r.base, r.factor, r.level), r.price) << "level " << r.level;
}

TEST(StagePrices, PlayTimeParameterNamesTheStageFromOneAndDropsTheFraction) {
    struct Row {
        int stage;
        float seconds;
        const char* key;
        const char* value;
    };
    const Row rows[] = {{0, 95.7f, "1_Stage", "95s"},
                        {5, 0.4f, "6_Stage", "0s"},
                        {2, 3600.99f, "3_Stage", "3600s"},
                        {1, std::numeric_limits<float>::quiet_NaN(), "2_Stage", "0s"}};
    for (const Row& r : rows) {
        EXPECT_EQ(GameManager::PlayTimeKey(r.stage), r.key);
        EXPECT_EQ(GameManager::PlayTimeValue(r.seconds), r.value) << r.seconds;
    }
}

} // namespace
