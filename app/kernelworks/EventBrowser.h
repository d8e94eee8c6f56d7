#pragma once
// Reads the event store a run wrote (events.db) and sums it up the way a designer asks about it: the stage
// funnel (tries, clears, median play time), boosts used by kind, and paid ad impressions and revenue by
// format; as text for the terminal and as an HTML page with charts.
#include "platform/services/StoredEvent.h"

#include <map>
#include <string>
#include <vector>

namespace kw {

struct CommandLine;

struct EventSummary {
    struct Stage {
        int stage = 0; // counted from 1, as analytics counts them
        int tries = 0;
        int clears = 0;
        std::vector<double> playTimes; // seconds, from every play-time report of the stage
        // 0 without reports; the mean of the middle two for an even count.
        double MedianPlayTime() const;
    };
    struct Ads {
        int impressions = 0;
        double revenue = 0; // USD
    };
    std::vector<Stage> stages; // 1 to 6, and any further stage the events name
    std::map<std::string, int> boosts;
    std::map<std::string, Ads> ads; // by format
    size_t analyticsEvents = 0, attributionEvents = 0;
    // Events that could not be read, and why: the first few of each reason, and how many more each had.
    std::vector<std::string> skipped;
    std::map<std::string, size_t> skippedLeftOut;
    size_t skippedCount = 0;
    static constexpr int SKIPPED_SHOWN_PER_REASON = 3;
    void Skip(const std::string& event, const std::string& reason);
};

class EventBrowser {
  public:
    static constexpr int STAGES_SHOWN = 6;

    // unitFormats maps ad unit ids to their format, for revenue records that do not name one.
    static EventSummary Summarize(const std::vector<StoredEvent>& analytics,
                                  const std::vector<StoredEvent>& attribution,
                                  const std::map<std::string, std::string>& unitFormats);
    static std::string Text(const EventSummary& summary, const std::string& source);
    static std::string Html(const EventSummary& summary, const std::string& source);
    // The ad unit ids of the SDK's settings document and their formats; empty when it is missing.
    static std::map<std::string, std::string> UnitFormats(const std::string& settingsFile,
                                                          std::string& warning);

    // --events [DIR] and --events-html FILE: prints the summary, writes the page; 0, or 1 with the reason
    // on standard error when the store is missing or unreadable or the page cannot be written.
    static int Run(const CommandLine& options);
};

} // namespace kw
