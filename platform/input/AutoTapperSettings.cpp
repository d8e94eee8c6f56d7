/*
 * Parses the auto-tapper's text form in one pass: the part before '@' is the rate, the part after
 * it the place. Checks run left to right and the first failure fills error and ends the parse, so
 * a returned value has passed them all.
 */
#include "platform/input/AutoTapperSettings.h"

#include <charconv>
#include <cmath>

namespace kw {

namespace {

// The whole text must be one finite number: "5x" stops early and fails, and "inf" or "nan" is
// refused here, so the range check on the rate need not handle them.
std::optional<double> ParseNumber(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<AutoTapperSettings> AutoTapperSettings::Parse(std::string_view text, std::string& error) {
    const std::string quoted = "auto-tap \"" + std::string(text) + "\": ";
    const char* forms = " (expected RATE, RATE@X,Y or RATE@random)";
    AutoTapperSettings s;
    size_t at = text.find('@');
    // Without an '@', at is npos and substr takes the whole text.
    std::string_view rateText = text.substr(0, at);
    auto rate = ParseNumber(rateText);
    if (!rate) {
        error = quoted + "rate \"" + std::string(rateText) + "\" is not a number" + forms;
        return std::nullopt;
    }
    if (*rate <= 0 || *rate > MAX_RATE) {
        error = quoted + "rate must be above 0 and at most " + std::to_string(static_cast<int>(MAX_RATE)) +
                " taps per second";
        return std::nullopt;
    }
    s.rate = *rate;
    if (at == std::string_view::npos) return s;

    std::string_view where = text.substr(at + 1);
    if (where.empty()) {
        error = quoted + "nothing after '@'" + forms;
        return std::nullopt;
    }
    if (where == "random") {
        s.target = Target::Random;
        return s;
    }
    size_t comma = where.find(',');
    if (comma == std::string_view::npos) {
        error = quoted + "point \"" + std::string(where) + "\" is not X,Y or random" + forms;
        return std::nullopt;
    }
    auto x = ParseNumber(where.substr(0, comma));
    // Only the first comma splits, so "1,2,3" leaves "2,3" here and is rejected.
    auto y = ParseNumber(where.substr(comma + 1));
    if (!x || !y) {
        error = quoted + "point \"" + std::string(where) + "\" needs two numbers X,Y" + forms;
        return std::nullopt;
    }
    s.target = Target::Point;
    s.point = {static_cast<float>(*x), static_cast<float>(*y)};
    return s;
}

} // namespace kw
