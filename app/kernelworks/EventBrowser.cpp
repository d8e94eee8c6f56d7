/*
 * Reports the events that earlier runs have stored, as text and on request also as an HTML page.
 * Run() finds and opens the store and hands its two event streams to Summarize(), which folds them
 * into one EventSummary: tries, clears and play times by stage, boosts by kind, ad revenue by
 * format. Text() and Html() work from that summary alone, so they show the same numbers. An event
 * of a counted kind that cannot be read goes through Skip(), so that the report tells of it.
 */
#include "app/kernelworks/EventBrowser.h"

#include "app/kernelworks/CommandLine.h"
#include "app/kernelworks/SvgChart.h"
#include "platform/engine/Application.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Resources.h"
#include "platform/standins/EventStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kw {

namespace {

namespace fs = std::filesystem;

// These have to match what is in the store, or events go uncounted without a message. The first
// two name streams, the next three are event names, and BOOST_PARAM is the parameter that holds
// the boost's kind.
constexpr const char* ANALYTICS = "analytics";
constexpr const char* ATTRIBUTION = "attribution";
constexpr const char* AD_REVENUE = "ad_revenue";
constexpr const char* PLAY_TIME = "Stage_PlayTime";
constexpr const char* BOOST = "RV";
constexpr const char* BOOST_PARAM = "Base_RV";
constexpr int MAX_STAGE = 1000; // a stage number beyond this is a damaged event, not a stage

// "Stage 007" gives 7; anything else 0.
int StageOfValue(const std::string& value) {
    size_t blank = value.rfind(' ');
    std::string digits = blank == std::string::npos ? std::string() : value.substr(blank + 1);
    // With at most six digits stoi cannot overflow; the real limit is applied to the number
    // afterwards. "Stage 1000" gives 1000, while "Stage 1001" and "Stage 0" give 0, which the
    // caller takes as no stage.
    if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return 0;
    int n = std::stoi(digits);
    return n >= 1 && n <= MAX_STAGE ? n : 0;
}

// Leading whole number of "12_Stage" or "42s"; -1 when there is none.
long long LeadingNumber(const std::string& text, const char* rest) {
    size_t i = 0;
    // Stops after 12 digits, which stoll can always hold. A thirteenth digit is left over, does
    // not match rest and so gives -1.
    while (i < text.size() && i < 12 && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    // What follows the digits must be exactly rest: with "_Stage", "12_Stage" gives 12 and
    // "12_Stage2" gives -1.
    if (i == 0 || text.substr(i) != rest) return -1;
    return std::stoll(text.substr(0, i));
}

// Adds each missing stage up to the one asked for, so stages[i] is stage i + 1 and gaps show as
// rows of zeros: with 6 rows, asking for 9 adds 7, 8 and 9. stage must be at least 1, and callers
// keep it within MAX_STAGE, or one damaged number could grow the list enormously. The reference
// holds only until a later call adds a stage.
EventSummary::Stage& StageEntry(EventSummary& s, int stage) {
    while (int(s.stages.size()) < stage) {
        EventSummary::Stage next;
        next.stage = int(s.stages.size()) + 1;
        s.stages.push_back(next);
    }
    return s.stages[size_t(stage - 1)];
}

// The store's stand-in for parameters that do not parse (edited by hand, or nested too deep).
bool IsUnparsed(const nlohmann::json& params) {
    // The size test matters: parameters that have this key beside others are real ones.
    return params.is_object() && params.size() == 1 && params.contains(EventStore::UNPARSED_KEY);
}

std::string Describe(const StoredEvent& e) {
    return "\"" + e.name + "\" " + JsonExcerpt(e.params);
}

// Whole seconds drop the decimal: 42 gives "42 s" and 42.5 gives "42.5 s". One place is enough for
// a median of whole seconds, which ends in .0 or .5.
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, s == std::floor(s) ? "%.0f s" : "%.1f s", s);
    return buf;
}

// Four places, because small sums would vanish with two: 0.0023 would read 0.00.
std::string Money(double usd) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", usd);
    return buf;
}

} // namespace

// Counts every event, but keeps at most SKIPPED_SHOWN_PER_REASON lines for a reason and only a
// number for the rest. This also keeps the list short, which matters as each call searches all of
// it.
void EventSummary::Skip(const std::string& event, const std::string& reason) {
    ++skippedCount;
    // Two million damaged rows are one fault, not two million lines.
    size_t shown = 0;
    // A line belongs to a reason when it ends with it, as lines are stored as event, colon,
    // reason. A new reason must therefore not end with the full text of another, or the two would
    // share one allowance. The length test comes first because the subtraction is unsigned.
    for (const auto& line : skipped)
        shown += line.size() >= reason.size() &&
                 line.compare(line.size() - reason.size(), reason.size(), reason) == 0;
    if (shown < SKIPPED_SHOWN_PER_REASON)
        skipped.push_back(event + ": " + reason);
    else
        ++skippedLeftOut[reason];
}

// Sorts a copy, so the stored order stays as it was. An even count takes the mean of the middle
// two: 10, 40, 20, 30 gives (20 + 30) / 2 = 25. No reports give 0.
double EventSummary::Stage::MedianPlayTime() const {
    if (playTimes.empty()) return 0;
    std::vector<double> v = playTimes;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Makes one pass over each stream. Analytics events with other names add to the total and to
// nothing else. unitFormats may be empty; ads without a format are then grouped by unit.
EventSummary EventBrowser::Summarize(const std::vector<StoredEvent>& analytics,
                                     const std::vector<StoredEvent>& attribution,
                                     const std::map<std::string, std::string>& unitFormats) {
    EventSummary s;
    // Makes these rows exist before any event is read, so an empty store still gives a full
    // funnel. Higher stages add rows as they turn up.
    StageEntry(s, STAGES_SHOWN);
    s.analyticsEvents = analytics.size();
    s.attributionEvents = attribution.size();
    for (const StoredEvent& e : analytics) {
        const bool isTry = e.name == "Try", isClear = e.name == "Clear";
        if (IsUnparsed(e.params)) {
            if (isTry || isClear || e.name == PLAY_TIME || e.name == BOOST)
                s.Skip(Describe(e), "parameters are not readable JSON");
            continue;
        }
        if (!e.params.is_object()) {
            if (isTry || isClear || e.name == PLAY_TIME || e.name == BOOST)
                s.Skip(Describe(e), "parameters are not an object");
            continue;
        }
        if (isTry || isClear) {
            // The keys are not looked at: each string parameter is tried and the highest stage
            // wins, so "Stage 003" beside "Stage 007" counts for stage 7.
            int stage = 0;
            for (const auto& [key, value] : e.params.items())
                if (value.is_string()) stage = std::max(stage, StageOfValue(value.get<std::string>()));
            if (stage == 0) {
                s.Skip(Describe(e), "no stage number");
                continue;
            }
            ++(isTry ? StageEntry(s, stage).tries : StageEntry(s, stage).clears);
        } else if (e.name == PLAY_TIME) {
            // One event may report several stages: "12_Stage": "42s" adds 42 to stage 12. Pairs
            // that do not fit are passed over, and the event is skipped only if none fitted.
            bool read = false;
            for (const auto& [key, value] : e.params.items()) {
                long long stage = LeadingNumber(key, "_Stage");
                long long secs = value.is_string() ? LeadingNumber(value.get<std::string>(), "s") : -1;
                if (stage < 1 || stage > MAX_STAGE || secs < 0) continue;
                StageEntry(s, int(stage)).playTimes.push_back(double(secs));
                read = true;
            }
            if (!read) s.Skip(Describe(e), "no \"N_Stage\": \"Ns\" play time");
        } else if (e.name == BOOST) {
            auto it = e.params.find(BOOST_PARAM);
            if (it == e.params.end() || !it->is_string()) {
                s.Skip(Describe(e), std::string("no \"") + BOOST_PARAM + "\" boost kind");
                continue;
            }
            ++s.boosts[it->get<std::string>()];
        }
    }
    for (const StoredEvent& e : attribution) {
        if (e.name != AD_REVENUE) continue;
        if (IsUnparsed(e.params)) {
            s.Skip(Describe(e), "parameters are not readable JSON");
            continue;
        }
        // contains() has to come before the [] on a const object, which must not be asked for a
        // key that is not there.
        if (!e.params.is_object() || !e.params.contains("revenue") || !e.params["revenue"].is_number()) {
            s.Skip(Describe(e), "no revenue");
            continue;
        }
        std::string format;
        // The later key overwrites the earlier, so "format" wins over "adFormat" when both are
        // strings.
        for (const char* key : {"adFormat", "format"})
            if (e.params.contains(key) && e.params[key].is_string())
                format = e.params[key].get<std::string>();
        // Without a format the ad unit decides. An id the settings do not know becomes a group of
        // its own, so its revenue still shows.
        if (format.empty()) {
            std::string unit = e.params.value("adUnitId", std::string());
            auto it = unitFormats.find(unit);
            format = it != unitFormats.end() ? it->second
                                             : "unit " + (unit.empty() ? std::string("(none)") : unit);
        }
        EventSummary::Ads& a = s.ads[format];
        ++a.impressions;
        a.revenue += e.params["revenue"].get<double>();
    }
    return s;
}

// Sorts ad unit ids by the ending of their key. A missing file gives an empty map and no warning;
// one that cannot be read gives an empty map and a warning.
std::map<std::string, std::string> EventBrowser::UnitFormats(const std::string& settingsFile,
                                                             std::string& warning) {
    std::map<std::string, std::string> formats;
    std::error_code missing;
    if (!fs::exists(settingsFile, missing)) return formats;
    try {
        nlohmann::json doc;
        std::string error;
        if (!Resources::ParseJsonFile(settingsFile, doc, error)) throw std::runtime_error(error);
        const auto& ads = doc.at("adSettings");
        // Unit ids are stored per platform and kind: "AOS_IS_AdUnitID", "iOS_RV_AdUnitID", ...
        const std::pair<const char*, const char*> kinds[] = {
            {"_IS_AdUnitID", "interstitial"}, {"_RV_AdUnitID", "rewarded"}, {"_BN_AdUnitID", "banner"}};
        for (const auto& [key, value] : ads.items()) {
            if (!value.is_string()) continue;
            // The key must be longer than the suffix, which also keeps the subtraction from
            // wrapping.
            for (const auto& [suffix, format] : kinds)
                if (key.size() > std::strlen(suffix) &&
                    key.compare(key.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                    formats[value.get<std::string>()] = format;
        }
    } catch (const std::exception& e) {
        warning = "the ad settings " + settingsFile + " could not be read (" + e.what() +
                  "); ad revenue is shown by ad unit";
        // Drops whatever was read before the failure, so the caller gets the whole mapping or none
        // of it.
        formats.clear();
    }
    return formats;
}

std::string EventBrowser::Text(const EventSummary& s, const std::string& source) {
    std::ostringstream o;
    o << "Events in " << source << ": " << s.analyticsEvents << " analytics, " << s.attributionEvents
      << " attribution\n\nFunnel\n";
    char line[160];
    // The widths 6, 7 and 7 are repeated in the row format below; change both together or the
    // columns no longer line up.
    std::snprintf(line, sizeof line, "  %-6s %7s %7s  %s\n", "stage", "tries", "clears", "median play time");
    o << line;
    for (const auto& st : s.stages) {
        // The median of no reports is 0, which would read as a measured time, so a dash is shown
        // instead.
        std::string median = st.playTimes.empty() ? std::string("-")
                                                  : Seconds(st.MedianPlayTime()) + " (of " +
                                                        std::to_string(st.playTimes.size()) + ")";
        std::snprintf(line, sizeof line, "  %-6d %7d %7d  %s\n", st.stage, st.tries, st.clears,
                      median.c_str());
        o << line;
    }
    o << "\nBoosts used\n";
    if (s.boosts.empty()) o << "  none\n";
    for (const auto& [kind, n] : s.boosts) {
        std::snprintf(line, sizeof line, "  %-10s %7d\n", kind.c_str(), n);
        o << line;
    }
    o << "\nAds (paid impressions, revenue in USD)\n";
    if (s.ads.empty()) o << "  none\n";
    for (const auto& [format, a] : s.ads) {
        std::snprintf(line, sizeof line, "  %-14s %7d %12s\n", format.c_str(), a.impressions,
                      Money(a.revenue).c_str());
        o << line;
    }
    if (s.skippedCount > 0) {
        o << "\n" << s.skippedCount << " events could not be read:\n";
        for (const auto& why : s.skipped)
            o << "  " << why << "\n";
        for (const auto& [reason, n] : s.skippedLeftOut)
            o << "  ... and " << n << " more with the same error (" << reason << ")\n";
    }
    return o.str();
}

// Each loop fills a table and the lists for its charts together, so value i always belongs to
// label i. Event text and the source go through esc before they are put in the markup here.
std::string EventBrowser::Html(const EventSummary& s, const std::string& source) {
    std::ostringstream o;
    auto esc = SvgChart::Escape;
    o << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kernelworks events</title>"
      << "<style>body{font-family:sans-serif;margin:24px;color:#222}table{border-collapse:collapse;margin:"
         "8px 0 20px}"
      << "td,th{border:1px solid #ccc;padding:4px 10px;text-align:right}th{background:#f4f4f4}"
      << "svg{display:block;margin:8px 0 24px}</style></head><body>\n"
      << "<h1>Events</h1><p>" << esc(source) << ": " << s.analyticsEvents << " analytics and "
      << s.attributionEvents << " attribution events.</p>\n";

    std::vector<std::string> labels;
    SvgChart::Series tries{"tries", {}}, clears{"clears", {}}, median{"median play time", {}};
    o << "<h2>Funnel</h2><table><tr><th>stage</th><th>tries</th><th>clears</th><th>median play time</th>"
      << "<th>play-time reports</th></tr>";
    for (const auto& st : s.stages) {
        labels.push_back("stage " + std::to_string(st.stage));
        tries.values.push_back(st.tries);
        clears.values.push_back(st.clears);
        // A stage without reports adds a 0, since the chart needs a value for each label; the
        // table shows a dash for it.
        median.values.push_back(st.MedianPlayTime());
        o << "<tr><td>" << st.stage << "</td><td>" << st.tries << "</td><td>" << st.clears << "</td><td>"
          << (st.playTimes.empty() ? "-" : Seconds(st.MedianPlayTime())) << "</td><td>" << st.playTimes.size()
          << "</td></tr>";
    }
    o << "</table>\n"
      << SvgChart::Bars("Tries and clears per stage", labels, {tries, clears}, "events") << "\n"
      << SvgChart::Bars("Median play time per stage", labels, {median}, "seconds") << "\n";

    o << "<h2>Boosts used</h2><table><tr><th>boost</th><th>times</th></tr>";
    std::vector<std::string> kinds;
    SvgChart::Series used{"times used", {}};
    for (const auto& [kind, n] : s.boosts) {
        kinds.push_back(kind);
        used.values.push_back(n);
        o << "<tr><td>" << esc(kind) << "</td><td>" << n << "</td></tr>";
    }
    if (s.boosts.empty()) o << "<tr><td colspan=\"2\">none</td></tr>";
    o << "</table>\n";
    // Without boosts there is nothing to plot, and the table's "none" row stands alone.
    if (!s.boosts.empty()) o << SvgChart::Bars("Boosts used by kind", kinds, {used}, "times") << "\n";

    o << "<h2>Ads</h2><table><tr><th>format</th><th>paid impressions</th><th>revenue (USD)</th></tr>";
    std::vector<std::string> formats;
    SvgChart::Series shown{"impressions", {}}, revenue{"revenue", {}};
    for (const auto& [format, a] : s.ads) {
        formats.push_back(format);
        shown.values.push_back(a.impressions);
        revenue.values.push_back(a.revenue);
        o << "<tr><td>" << esc(format) << "</td><td>" << a.impressions << "</td><td>" << Money(a.revenue)
          << "</td></tr>";
    }
    if (s.ads.empty()) o << "<tr><td colspan=\"3\">none</td></tr>";
    o << "</table>\n";
    if (!s.ads.empty())
        o << SvgChart::Bars("Paid impressions by format", formats, {shown}, "impressions") << "\n"
          << SvgChart::Bars("Ad revenue by format", formats, {revenue}, "USD") << "\n";
    if (!s.skipped.empty()) {
        o << "<h2>Events that could not be read</h2><ul>";
        for (const auto& why : s.skipped)
            o << "<li>" << esc(why) << "</li>";
        for (const auto& [reason, n] : s.skippedLeftOut)
            o << "<li>... and " << n << " more with the same error (" << esc(reason) << ")</li>";
        o << "</ul>\n";
    }
    o << "</body></html>\n";
    return o.str();
}

// Returns 0, or 1 when the store cannot be found or read or the page cannot be written. The text
// goes to stdout, warnings and errors to stderr.
int EventBrowser::Run(const CommandLine& options) {
    std::string dir = !options.eventsDir.empty() ? options.eventsDir : options.dataDir;
    if (dir.empty()) {
        // Reached only when neither flag named a folder, so a given folder leaves the
        // application's data path alone.
        if (!Application::SetPersistentDataPath("")) return 1;
        dir = Application::persistentDataPath();
    }
    const std::string file = (fs::path(dir) / "events.db").string();
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing file is not reported as an
    // absent store: it goes on to the open below, whose message tells the problem.
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
        std::fprintf(stderr,
                     "kernelworks: --events: there is no event store %s (no run has sent events there)\n",
                     file.c_str());
        return 1;
    }
    // Read-only: reading a store never writes our table into a file that is not one.
    EventStore store(file, EventStore::Access::ReadOnly);
    if (!store.IsPersistent()) {
        std::fprintf(stderr, "kernelworks: --events: %s is not a readable event store: %s\n", file.c_str(),
                     store.Problem().c_str());
        return 1;
    }
    std::string warning;
    auto formats = UnitFormats(
        (fs::path(Application::assetsPath()) / "Resources" / "TavlinSettings.json").string(), warning);
    // Not fatal, as only the names of the ad groups depend on the settings.
    if (!warning.empty()) std::fprintf(stderr, "kernelworks: %s\n", warning.c_str());
    EventSummary s = Summarize(store.Events(ANALYTICS), store.Events(ATTRIBUTION), formats);
    std::fputs(Text(s, file).c_str(), stdout);
    if (!options.eventsHtml.empty()) {
        std::ofstream out(options.eventsHtml, std::ios::trunc);
        out << Html(s, file);
        // Closed before the test, because a full disk may show only when the buffered text is
        // flushed. A file that could not be opened fails the same test.
        out.close();
        if (!out) {
            std::fprintf(stderr, "kernelworks: --events-html: cannot write %s\n", options.eventsHtml.c_str());
            return 1;
        }
        std::printf("\nwrote %s\n", options.eventsHtml.c_str());
    }
    return 0;
}

} // namespace kw
