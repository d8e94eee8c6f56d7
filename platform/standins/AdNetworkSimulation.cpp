/*
 * Carries the ad network settings from JSON and back. Describe lists the fields with their names
 * and limits, while two FieldCodec specialisations give the reward timing and the optional close
 * flag their own JSON spelling. Both stand before Describe, because C++ wants an explicit
 * specialisation declared before the first use that would instantiate it.
 */
#include "platform/standins/AdNetworkSimulation.h"
#include "platform/engine/JsonText.h"

#include "platform/engine/Application.h"

namespace kw {

const char* RewardTimingName(RewardTiming timing) {
    switch (timing) {
    case RewardTiming::BeforeClose:
        return "BeforeClose";
    case RewardTiming::AfterClose:
        return "AfterClose";
    case RewardTiming::Never:
        return "Never";
    }
    // Reached only by a value outside the enum. With no default label, a compiler that checks
    // switches can point out a timing added later without a name.
    return "?";
}

// The reward timing by its name, as the document and the test scene's panel write it.
template <> struct FieldCodec<RewardTiming> {
    static void Read(RewardTiming& out, const nlohmann::json& j, ReferenceResolver&) {
        // The match is exact, so "beforeclose" is refused and out keeps its value. The spelling
        // comes from RewardTimingName, which Write uses too; a new timing must also join this list
        // to be readable.
        for (RewardTiming t : {RewardTiming::BeforeClose, RewardTiming::AfterClose, RewardTiming::Never})
            if (j.is_string() && j.get<std::string>() == RewardTimingName(t)) {
                out = t;
                return;
            }
        throw FieldError("expected \"BeforeClose\", \"AfterClose\" or \"Never\", got " + JsonExcerpt(j));
    }
    static nlohmann::json Write(const RewardTiming& t) { return RewardTimingName(t); }
};

// true, false, or "headless" for unset.
template <> struct FieldCodec<std::optional<bool>> {
    // JSON null is refused like any other type: unset has to be written as the word.
    static void Read(std::optional<bool>& out, const nlohmann::json& j, ReferenceResolver&) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_string() && j.get<std::string>() == "headless")
            out.reset();
        else
            throw FieldError("expected true, false or \"headless\", got " + JsonExcerpt(j));
    }
    static nlohmann::json Write(const std::optional<bool>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json("headless");
    }
};

void AdNetworkSimulation::Describe(RecordFields<AdNetworkSimulation>& f) {
    using S = AdNetworkSimulation;
    constexpr double DAY = 86400;
    // Seconds, Range and Within refine the field named just before them, so a new field goes
    // between two such groups, never inside one.
    f.Field("seed", &S::seed)
        .Field("initLatency", &S::initLatency)
        .Seconds()
        .Range(0, DAY)
        .Field("loadLatency", &S::loadLatency)
        .Seconds()
        .Range(0, DAY)
        .Field("fillRate", &S::fillRate)
        .Range(0, 1)
        .Field("displayFailureRate", &S::displayFailureRate)
        .Range(0, 1)
        .Field("adDuration", &S::adDuration)
        .Seconds()
        .Range(0, 600)
        .Field("rewardTiming", &S::rewardTiming)
        .Field("rewardDelay", &S::rewardDelay)
        .Seconds()
        .Range(0, 600)
        .Field("interstitialRevenue", &S::interstitialRevenue)
        .Range(0, 1000)
        .Field("rewardedRevenue", &S::rewardedRevenue)
        .Range(0, 1000)
        .Field("bannerRevenue", &S::bannerRevenue)
        .Range(0, 1000)
        // A shown banner pays again after this; a refresh of under a second would pay every frame.
        .Field("bannerRefresh", &S::bannerRefresh)
        .Within(1, DAY)
        .Field("audioLogoDuration", &S::audioLogoDuration)
        .Seconds()
        .Range(0, 600)
        .Field("autoClose", &S::autoClose);
}

AdNetworkSimulation AdNetworkSimulation::FromJson(const nlohmann::json& doc, const std::string& source,
                                                  FieldWarnings& warnings) {
    AdNetworkSimulation s;
    ReadFieldByField(s, doc, source, warnings);
    return s;
}

nlohmann::json AdNetworkSimulation::ToJson() const {
    return FieldCodec<AdNetworkSimulation>::Write(*this);
}

// A set flag wins, even false in a headless run; only an unset one falls back to the application's
// mode.
bool AdNetworkSimulation::ClosesByItself() const {
    return autoClose.value_or(Application::isHeadless);
}

} // namespace kw
