/*
 * Checks each analytics event before it reaches the store, and answers the dependency check from a
 * worker thread after the configured latency. Both LogEvent forms take one path: the event name,
 * the number of parameters, then each parameter in turn, gathered into one JSON object. Record
 * comes last, so an event with one refused parameter is not stored in part.
 */
#include "platform/standins/AnalyticsStandIn.h"

#include "platform/engine/Log.h"

#include <cctype>
#include <mutex>
#include <set>

namespace kw {

namespace {

constexpr const char* TAG = "AnalyticsStandIn";
constexpr const char* RESERVED_PREFIXES[] = {"firebase_", "google_", "ga_"};

// True the first time an event name is asked about in this process.
bool FirstDigitWarning(const std::string& eventName) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard lock(mutex);
    // insert reports whether the name was new, so asking also marks it as warned. The set is
    // shared by all instances, hence the lock.
    return warned.insert(eventName).second;
}

// Empty when the name is acceptable, else why not.
std::string NameProblem(const std::string& name, bool letterFirst = true) {
    if (name.empty()) return "it is empty";
    // A name of 40 characters passes, one of 41 is refused.
    if (name.size() > AnalyticsStandIn::MAX_NAME_LENGTH)
        return "it is longer than " + std::to_string(AnalyticsStandIn::MAX_NAME_LENGTH) + " characters";
    // The cast matters: isalpha and isalnum are undefined for negative char values, which bytes
    // outside ASCII can have.
    if (letterFirst && !std::isalpha(static_cast<unsigned char>(name[0]))) return "it does not start with a letter";
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return std::string("it contains '") + c + "'; only letters, digits and '_' are allowed";
    // rfind from position 0 matches only at the start: "ga_level" is refused, "mega_level" passes.
    for (const char* prefix : RESERVED_PREFIXES)
        if (name.rfind(prefix, 0) == 0) return std::string("the prefix '") + prefix + "' is reserved";
    return {};
}

} // namespace

AnalyticsStandIn::AnalyticsStandIn(EventStore& store) : AnalyticsStandIn(store, Config{}) {}

AnalyticsStandIn::AnalyticsStandIn(EventStore& store, Config config)
    : _store(store), _config(config), _worker(TAG) {}

void AnalyticsStandIn::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    if (!continuation) return;
    // Copied out so that the task holds the status itself and does not reach back into this object
    // from the worker thread.
    DependencyStatus status = _config.dependencyStatus;
    _worker.RunAfter(_config.latencySeconds,
                     [continuation = std::move(continuation), status] { continuation(status); });
}

void AnalyticsStandIn::LogEvent(const std::string& name) {
    LogEvent(name, {});
}

void AnalyticsStandIn::LogEvent(const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& params) {
    if (std::string problem = NameProblem(name); !problem.empty()) {
        Log::Error(TAG, "event '" + name + "' dropped: its name is not accepted: " + problem);
        return;
    }
    if (params.size() > MAX_PARAMS) {
        Log::Error(TAG, "event '" + name + "' dropped: " + std::to_string(params.size()) +
                            " parameters, at most " + std::to_string(MAX_PARAMS) + " are accepted");
        return;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : params) {
        // With letterFirst off, "1_Stage" passes, while the empty, length, character and prefix
        // checks still apply. Past this point key has at least one character, so key[0] below is a
        // real one.
        if (std::string problem = NameProblem(key, false); !problem.empty()) {
            Log::Error(TAG, "event '" + name + "' dropped: parameter name '" + key +
                                "' is not accepted: " + problem);
            return;
        }
        // The game's play-time parameters are named "1_Stage" and so on; keep them, but say so, once per
        // event name in a process: every quit and every clear sends one.
        if (!std::isalpha(static_cast<unsigned char>(key[0])) && FirstDigitWarning(name))
            Log::Warning(TAG, "event '" + name + "': parameter name '" + key +
                                  "' does not start with a letter, which the real service may refuse (said once "
                                  "for this event)");
        // Length is counted in bytes: 100 are stored whole, 101 are cut to 100.
        if (value.size() > MAX_VALUE_LENGTH) {
            Log::Warning(TAG, "event '" + name + "': parameter '" + key + "' cut to " +
                                  std::to_string(MAX_VALUE_LENGTH) + " characters");
            object[key] = value.substr(0, MAX_VALUE_LENGTH);
        } else {
            // A key given twice keeps its last value, though both entries counted towards
            // MAX_PARAMS.
            object[key] = value;
        }
    }
    _store.Record(SERVICE, name, object);
}

} // namespace kw
