/*
 * Keeps one bundle of in-process services with their event store behind a single global pointer,
 * and gives the service registry shared pointers into it. The runner installs the bundle before
 * the start-up hooks and the first scene, and uninstalls it after the engine is reset. In between,
 * the end of each frame calls Update, which drains the dispatcher, writes pending events and moves
 * the ads on. The accessors lend raw pointers into the bundle, or null when there is none.
 */
#include "app/kernelworks/ServiceStandIns.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/services/ServiceRegistry.h"
#include "platform/standins/AdNetworkControls.h"
#include "platform/standins/AdOverlay.h"
#include "platform/standins/AnalyticsStandIn.h"
#include "platform/standins/AttributionStandIn.h"
#include "platform/standins/MainThreadDispatcher.h"
#include "platform/standins/ReviewStandIn.h"
#include "platform/standins/SdlRumbleHaptics.h"
#include "platform/standins/SocialStandIn.h"
#include "sdk/config/TavlinBuildSettings.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace kw {

namespace {

constexpr const char* TAG = "ServiceStandIns";

// The stand-ins and the store they write to live and die together; every service handed to the registry
// shares ownership of the whole bundle, so no service outlives the store it writes to.
struct Bundle {
    // Members are built in the order they are declared, whatever this list says, so the store and
    // the dispatcher must stay declared ahead of the services built from them. Destruction runs in
    // reverse, which makes the store the last to go.
    Bundle(const std::string& path, const AdNetworkSimulation& sim)
        : store(path), attribution(store), social(store, dispatcher), analytics(store), mediation(sim),
          audio(sim) {}
    EventStore store;
    MainThreadDispatcher dispatcher;
    AttributionStandIn attribution;
    SocialStandIn social;
    AnalyticsStandIn analytics;
    AdMediationStandIn mediation;
    AudioAdStandIn audio;
    InGameAdStandIn inGame;
    JavaBridge bridge;
    // The store's rating sheet drawn over the game. Its clients keep the service through shared_from_this,
    // which a pointer sharing the bundle's ownership does not provide, so it is owned on its own.
    std::shared_ptr<ReviewStandIn> review = std::make_shared<ReviewStandIn>();
    // A rumble on a game controller when one is plugged in; none in headless runs.
    std::unique_ptr<SdlRumbleHaptics> haptics;
    // How many analytics events the store already held at install, and so the index of this run's
    // first one.
    std::size_t analyticsBefore = 0;
};

// Null before Install and after Uninstall. Resetting it gives up one share only: the bundle lasts
// until the last pointer handed out is gone.
std::shared_ptr<Bundle> g_bundle;

// The device's Java layer with the two mediated networks' classes the SDK calls; what they were told is
// written to the event store, where a person can check it.
void RegisterJavaClasses(JavaBridge& bridge, EventStore& store) {
    const std::string network = Quillfen::TavlinBuildSettings::SKIP_OFFSET_JAVA_CLASS;
    // Each lambda copies the method pointer, which refers to a string literal and so stays valid
    // after the loop. The store is held by reference, which works because the bridge lives in the
    // same bundle.
    for (const char* method : {"setHtmlInterstitialSkipOffset", "setVideoInterstitialSkipOffset"})
        bridge.RegisterStaticMethod(network, method, [&store, method](const std::vector<JavaValue>& args) {
            // Exactly one int is accepted: a lone 5 is recorded as seconds 5, while no argument,
            // two arguments or a string leave this null and throw, as a call with an unknown
            // signature would.
            const int* seconds = args.size() == 1 ? std::get_if<int>(&args[0]) : nullptr;
            if (!seconds)
                throw JavaBridgeException(JavaBridgeException::NO_SUCH_METHOD, std::string(method) + "(?)");
            store.Record("java", method, {{"seconds", *seconds}});
            return JavaValue{};
        });
    bridge.RegisterStaticMethod(
        Quillfen::TavlinBuildSettings::PRIVACY_JAVA_CLASS, "setDataProcessingOptions",
        [&store](const std::vector<JavaValue>& args) {
            // Only the first argument's type is checked. Further ones are accepted and merely
            // counted, so an options list followed by two numbers records arguments as 3.
            const auto* options = args.empty() ? nullptr : std::get_if<std::vector<std::string>>(&args[0]);
            if (!options)
                throw JavaBridgeException(JavaBridgeException::NO_SUCH_METHOD, "setDataProcessingOptions(?)");
            store.Record("java", "setDataProcessingOptions",
                         {{"options", *options}, {"arguments", args.size()}});
            return JavaValue{};
        });
}

} // namespace

AdNetworkSimulation ServiceStandIns::LoadSimulation() {
    const std::string file = Resources::FileFor(AdNetworkSimulation::RESOURCE);
    auto doc = Resources::LoadJson(AdNetworkSimulation::RESOURCE);
    if (!doc) {
        Log::Error(TAG, file + ": the ad network simulation settings could not be read; using the defaults");
        // Default settings let the install go on without the resource.
        return {};
    }
    FieldWarnings warnings;
    AdNetworkSimulation sim = AdNetworkSimulation::FromJson(*doc, file, warnings);
    for (const std::string& warning : warnings)
        Log::Warning(TAG, warning);
    return sim;
}

void ServiceStandIns::Install() {
    const std::string path =
        (std::filesystem::path(Application::persistentDataPath()) / EVENT_STORE_FILE).string();
    g_bundle = std::make_shared<Bundle>(path, LoadSimulation());
    // Must be read before the services are registered, or events of this run would be counted as
    // older ones.
    g_bundle->analyticsBefore = g_bundle->store.Events(AnalyticsStandIn::SERVICE).size();
    RegisterJavaClasses(g_bundle->bridge, g_bundle->store);
    // This form of shared_ptr points at the member but shares the bundle's reference count, so a
    // client that still holds the service keeps the store alive too.
    ServiceRegistry::SetAnalytics(std::shared_ptr<IAnalyticsService>(g_bundle, &g_bundle->analytics));
    ServiceRegistry::SetAttribution(std::shared_ptr<IAttributionService>(g_bundle, &g_bundle->attribution));
    ServiceRegistry::SetSocial(std::shared_ptr<ISocialService>(g_bundle, &g_bundle->social));
    ServiceRegistry::SetAdMediation(std::shared_ptr<IAdMediationService>(g_bundle, &g_bundle->mediation));
    ServiceRegistry::SetAudioAds(std::shared_ptr<IAudioAdService>(g_bundle, &g_bundle->audio));
    ServiceRegistry::SetInGameAds(std::shared_ptr<IInGameAdService>(g_bundle, &g_bundle->inGame));
    ServiceRegistry::SetJavaBridge(std::shared_ptr<JavaBridge>(g_bundle, &g_bundle->bridge));
    ServiceRegistry::SetReview(g_bundle->review);
    // The headless flag has to be set before Install; in a headless run haptics stays null and
    // none is registered.
    if (!Application::isHeadless) {
        g_bundle->haptics = std::make_unique<SdlRumbleHaptics>();
        ServiceRegistry::SetHaptics(std::shared_ptr<IHaptics>(g_bundle, g_bundle->haptics.get()));
    }
    AdNetworkControls::Use(std::shared_ptr<AdMediationStandIn>(g_bundle, &g_bundle->mediation),
                           std::shared_ptr<AudioAdStandIn>(g_bundle, &g_bundle->audio));
    // What a person sees of the ads, headless too (the close button and the logo's place work the same).
    AdOverlay::Create(std::shared_ptr<AdMediationStandIn>(g_bundle, &g_bundle->mediation),
                      std::shared_ptr<AudioAdStandIn>(g_bundle, &g_bundle->audio));
}

// Scenes must be gone first, since the accessors return null from here on.
void ServiceStandIns::Uninstall() {
    ServiceRegistry::Clear();
    g_bundle.reset();
}

// Draining comes before writing, so whatever the drained work records can reach the store in the
// same call.
void ServiceStandIns::Update() {
    if (!g_bundle) return;
    g_bundle->dispatcher.Drain();
    g_bundle->store.WritePending();
    g_bundle->mediation.Update();
    g_bundle->audio.Update();
}

// Blocks the calling thread, looking every millisecond until analytics is idle or the time is up;
// a timeout is not reported. The runner calls it after each fixed-step frame, so that an answer's
// timing depends less on the machine's speed.
void ServiceStandIns::AwaitAnalyticsAnswer(double maxSeconds) {
    if (!g_bundle) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!g_bundle->analytics.Idle() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The pointer is borrowed: it doesn't keep the bundle alive, so fetch it again rather than hold it
// past Uninstall.
AdMediationStandIn* ServiceStandIns::Mediation() {
    return g_bundle ? &g_bundle->mediation : nullptr;
}
AudioAdStandIn* ServiceStandIns::AudioAds() {
    return g_bundle ? &g_bundle->audio : nullptr;
}
InGameAdStandIn* ServiceStandIns::InGameAds() {
    return g_bundle ? &g_bundle->inGame : nullptr;
}
EventStore* ServiceStandIns::Events() {
    return g_bundle ? &g_bundle->store : nullptr;
}

// Relies on the store listing older events first. With 40 events at install and 43 now, it returns
// those at indexes 40 to 42.
std::vector<StoredEvent> ServiceStandIns::AnalyticsEventsOfThisRun() {
    if (!g_bundle) return {};
    auto all = g_bundle->store.Events(AnalyticsStandIn::SERVICE);
    // Also keeps the start of the range from passing the end if the store now holds fewer events
    // than at install.
    if (g_bundle->analyticsBefore >= all.size()) return {};
    return {all.begin() + long(g_bundle->analyticsBefore), all.end()};
}

// Without a bundle the settings are dropped, and a later Install loads its own from the resource.
void ServiceStandIns::SetSimulation(const AdNetworkSimulation& simulation) {
    if (!g_bundle) return;
    g_bundle->mediation.SetSimulation(simulation);
    g_bundle->audio.SetSimulation(simulation);
}

// Reading mediation alone is enough here, because the constructor and SetSimulation give both ad
// services the same settings.
AdNetworkSimulation ServiceStandIns::Simulation() {
    return g_bundle ? g_bundle->mediation.Simulation() : AdNetworkSimulation{};
}

} // namespace kw
