/*
 * Compares GameManager::ToCurrencyString with fixed texts, from everyday amounts to negative,
 * infinite and largest finite ones, and then checks the unit table behind it.
 */
#include "game/core/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using game::GameManager;

namespace {

// The field num is passed on as _num and affects the decimals: 123456 reads 123.5K with 0 and 123K
// with 1.
struct FormatCase {
    double amount;
    int num;
    const char* text;
};

TEST(CurrencyFormat, AmountsReadAsPlayersSeeThem) {
    const double inf = std::numeric_limits<double>::infinity();
    // The unit follows from the amount at seven significant digits: 999999.9 fits and stays in
    // thousands, where one decimal rounds it to 1000K, while 999999.99 becomes 1000000 and reads
    // 1M.
    const FormatCase cases[] = {
        {0, 0, "0"},
        {0.5, 0, "0"},
        {7, 0, "7"},
        {999.99, 0, "999"},
        {1000, 0, "1K"},
        {12300, 0, "12.3K"},
        {100000, 0, "100K"},
        {123456, 0, "123.5K"},
        {123456, 1, "123K"},
        {12345.6, 1, "12.3K"},
        {45600, 3, "46K"},
        {1234567, 0, "1.2M"},
        {999999.9, 0, "1000K"},
        {999999.99, 0, "1M"},
        {200000000, 0, "200M"},
        {3.4e12, 0, "3.4T"},
        {1e15, 0, "1aa"},
        {1.5e15, 0, "1.5aa"},
        {1e42, 0, "1n"},
        {1e81, 0, "1aa"},
        {-2500, 0, "-2.5K"},
        {inf, 0, "Infinity"},
        // Beyond the usual amounts.
        {-0.99, 0, "0"},
        {-1, 0, "-1"},
        {std::nan(""), 0, "0"},
        {-inf, 0, "Infinity"},
        {999.99996, 0, "1K"}, // seven significant digits round it up to 10^3
        {12250, 0, "12.3K"},  // an exact tie rounds away from zero
        {1e308, 0, "100cx"},
        {std::numeric_limits<double>::max(), 0, "179.8cx"},
        {1234.5, 3, "1K"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameManager::ToCurrencyString(c.amount, c.num), c.text)
            << c.amount << " with _num " << c.num;
}

TEST(CurrencyFormat, UnitTableFollowsItsThreeRuns) {
    const auto& u = GameManager::CurrencyUnits;
    // Letters repeat between runs: aa is index 5 for 10^15 and index 27 for 10^81. The size is
    // asserted first because index 102 is read below.
    ASSERT_EQ(u.size(), 103u);
    const std::pair<int, const char*> spots[] = {{0, ""},    {1, "K"},   {4, "T"},   {5, "aa"},  {13, "ii"},
                                                 {14, "n"},  {26, "z"},  {27, "aa"}, {52, "az"}, {53, "ba"},
                                                 {54, "bb"}, {79, "ca"}, {81, "cc"}, {102, "cx"}};
    for (auto [index, unit] : spots)
        EXPECT_EQ(u[index], unit) << "index " << index;
    // Each power of 1000 carries its own unit, up to the largest finite double.
    for (int g = 1; g <= 102; ++g) {
        // The last exponent is 306, still below the largest double, near 1.8e308.
        const std::string text = GameManager::ToCurrencyString(std::pow(10.0, 3 * g), 0);
        EXPECT_EQ(text, "1" + u[g]) << "10^" << 3 * g;
    }
}

} // namespace
