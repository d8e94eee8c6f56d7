#pragma once
// The outside SDKs of this build: our stand-ins, made once per run and handed to the platform's service
// registry, where the SDK layer finds them. The SDK starts them itself.
#include "platform/standins/AdMediationStandIn.h"
#include "platform/standins/AdNetworkSimulation.h"
#include "platform/standins/AudioAdStandIn.h"
#include "platform/standins/EventStore.h"
#include "platform/standins/InGameAdStandIn.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

class ServiceStandIns {
  public:
    // The event store's file in the persistent data folder.
    static constexpr const char* EVENT_STORE_FILE = "events.db";

    // Makes every stand-in, with the ad network's behaviour read from the settings document (the
    // defaults, with an error naming the file, when it is missing or wrong), and registers them.
    static void Install();
    // Drops them all, after the last frame.
    static void Uninstall();

    // Once per frame, at the end: the stand-ins deliver what is due.
    static void Update();
    // Waits, at most maxSeconds, until the analytics check (answered on a worker after a real-time delay)
    // has answered. A run on the fixed clock calls it after every frame, so that the frame from which
    // analytics events are sent does not depend on how fast the machine runs the frames, and a replay
    // sends what its session sent.
    static void AwaitAnalyticsAnswer(double maxSeconds);

    static AdMediationStandIn* Mediation();
    static AudioAdStandIn* AudioAds();
    static InGameAdStandIn* InGameAds();
    static EventStore* Events();
    // This run's analytics events (the store keeps earlier runs' too).
    static std::vector<StoredEvent> AnalyticsEventsOfThisRun();

    // The network behaviour for every ad stand-in at once; the ad test scene changes it at run time.
    static void SetSimulation(const AdNetworkSimulation& simulation);
    static AdNetworkSimulation Simulation();
    // Reads the settings document; defaults and a logged error when it is missing or wrong.
    static AdNetworkSimulation LoadSimulation();
};

} // namespace kw
