/*
 * Turns a JSON document into checked settings for simulated ads, and such settings back into JSON.
 * FromJson fills a fresh object, so a field the document leaves out keeps its default, and the
 * first fault gives up the whole object and puts its reason in error. ToJson writes the same field
 * names and value spellings that FromJson accepts, so its result can be read again. The choice of
 * closing ads automatically may stay open in the settings; ClosesByItself settles it when asked.
 */
#include "platform/services/AdNetworkSimulation.h"

#include "platform/engine/Application.h"
#include "platform/engine/JsonText.h"

#include <cmath>

namespace kw {

// FromJson compares against the same spellings, so a name changed here must change there too, or
// what ToJson writes is refused on reading. The "?" is reached only by a value outside the
// enumerators.
const char* RewardTimingName(RewardTiming timing) {
    switch (timing) {
    case RewardTiming::BeforeClose:
        return "BeforeClose";
    case RewardTiming::AfterClose:
        return "AfterClose";
    case RewardTiming::Never:
        return "Never";
    }
    return "?";
}

namespace {

// True means the field was absent or valid; out is written only in the valid case, so the caller's
// default survives both absence and failure. Both bounds are allowed: a "fillRate" of 1 passes,
// while 1.5 fails with "it must be from 0.0 to 1.0".
bool ReadNumber(const nlohmann::json& doc, const char* field, double low, double high, double& out,
                const std::string& source, std::string& error) {
    auto it = doc.find(field);
    if (it == doc.end()) return true;
    if (!it->is_number()) {
        error = source + ": \"" + field + "\" must be a number";
        return false;
    }
    const double v = it->get<double>();
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite(v) || v < low || v > high) {
        error = source + ": \"" + field + "\" is " + JsonExcerpt(*it) + ", it must be from " +
                nlohmann::json(low).dump() + " to " + nlohmann::json(high).dump();
        return false;
    }
    out = v;
    return true;
}

} // namespace

std::optional<AdNetworkSimulation>
AdNetworkSimulation::FromJson(const nlohmann::json& doc, const std::string& source, std::string& error) {
    if (!doc.is_object()) {
        error = source + ": the document must be an object";
        return std::nullopt;
    }
    // Every field read below must be listed here as well, or documents that use it are refused.
    // "comment" is accepted with any value and never read.
    static const char* const KNOWN[] = {"seed",
                                        "initLatency",
                                        "loadLatency",
                                        "fillRate",
                                        "displayFailureRate",
                                        "adDuration",
                                        "rewardTiming",
                                        "rewardDelay",
                                        "interstitialRevenue",
                                        "rewardedRevenue",
                                        "bannerRevenue",
                                        "bannerRefresh",
                                        "audioLogoDuration",
                                        "autoClose",
                                        "comment"};
    for (const auto& [key, value] : doc.items()) {
        bool known = false;
        for (const char* k : KNOWN)
            known = known || key == k;
        // A misspelt name such as "filRate" stops the reading here instead of silently leaving the
        // default in force.
        if (!known) {
            error = source + ": unknown field \"" + key + "\"";
            return std::nullopt;
        }
    }
    AdNetworkSimulation s;
    // ReadNumber writes doubles only, so the seed takes a detour through one. A double holds every
    // whole number up to 2^53 exactly, so even 4294967295 arrives unchanged.
    double seed = s.seed;
    constexpr double DAY = 86400;
    // The chain stops at the first failure, so error describes one field, the earliest in this
    // order rather than in the document's.
    if (!ReadNumber(doc, "seed", 0, 4294967295.0, seed, source, error) ||
        !ReadNumber(doc, "initLatency", 0, DAY, s.initLatency, source, error) ||
        !ReadNumber(doc, "loadLatency", 0, DAY, s.loadLatency, source, error) ||
        !ReadNumber(doc, "fillRate", 0, 1, s.fillRate, source, error) ||
        !ReadNumber(doc, "displayFailureRate", 0, 1, s.displayFailureRate, source, error) ||
        !ReadNumber(doc, "adDuration", 0, 600, s.adDuration, source, error) ||
        !ReadNumber(doc, "rewardDelay", 0, 600, s.rewardDelay, source, error) ||
        !ReadNumber(doc, "interstitialRevenue", 0, 1000, s.interstitialRevenue, source, error) ||
        !ReadNumber(doc, "rewardedRevenue", 0, 1000, s.rewardedRevenue, source, error) ||
        !ReadNumber(doc, "bannerRevenue", 0, 1000, s.bannerRevenue, source, error) ||
        !ReadNumber(doc, "bannerRefresh", 1, DAY, s.bannerRefresh, source, error) ||
        !ReadNumber(doc, "audioLogoDuration", 0, 600, s.audioLogoDuration, source, error))
        return std::nullopt;
    // 7.0 passes and 7.5 is refused. The range check above has already made sure that the
    // conversion to unsigned fits.
    if (seed != std::floor(seed)) {
        error = source + ": \"seed\" must be a whole number";
        return std::nullopt;
    }
    s.seed = unsigned(seed);
    if (auto it = doc.find("rewardTiming"); it != doc.end()) {
        // A value that is not a string matches none of the names and ends in the error branch.
        const std::string v = it->is_string() ? it->get<std::string>() : std::string();
        if (v == "BeforeClose")
            s.rewardTiming = RewardTiming::BeforeClose;
        else if (v == "AfterClose")
            s.rewardTiming = RewardTiming::AfterClose;
        else if (v == "Never")
            s.rewardTiming = RewardTiming::Never;
        else {
            error = source + ": \"rewardTiming\" is " + JsonExcerpt(*it) +
                    ", it must be \"BeforeClose\", \"AfterClose\" or \"Never\"";
            return std::nullopt;
        }
    }
    if (auto it = doc.find("autoClose"); it != doc.end()) {
        // "headless" is valid but assigns nothing, so autoClose stays as the fresh object has it.
        // Anything else that is not a boolean, null included, is refused.
        if (it->is_boolean())
            s.autoClose = it->get<bool>();
        else if (!(it->is_string() && it->get<std::string>() == "headless")) {
            error = source + ": \"autoClose\" must be true, false or \"headless\"";
            return std::nullopt;
        }
    }
    return s;
}

nlohmann::json AdNetworkSimulation::ToJson() const {
    nlohmann::json j = {{"seed", seed},
                        {"initLatency", initLatency},
                        {"loadLatency", loadLatency},
                        {"fillRate", fillRate},
                        {"displayFailureRate", displayFailureRate},
                        {"adDuration", adDuration},
                        {"rewardTiming", RewardTimingName(rewardTiming)},
                        {"rewardDelay", rewardDelay},
                        {"interstitialRevenue", interstitialRevenue},
                        {"rewardedRevenue", rewardedRevenue},
                        {"bannerRevenue", bannerRevenue},
                        {"bannerRefresh", bannerRefresh},
                        {"audioLogoDuration", audioLogoDuration}};
    // This asks whether a choice was made, not what it is: a stored false is written as false, and
    // only an unset value becomes "headless".
    if (autoClose)
        j["autoClose"] = *autoClose;
    else
        j["autoClose"] = "headless";
    return j;
}

bool AdNetworkSimulation::ClosesByItself() const {
    // The fallback is looked up at each call, so an unset choice follows the current value of
    // isHeadless, while a stored true or false overrides it.
    return autoClose.value_or(Application::isHeadless);
}

} // namespace kw
