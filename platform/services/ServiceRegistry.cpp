/*
 * Holds one shared pointer per outside service behind a single mutex, plus a list of per-frame
 * callbacks that has no lock. Setters swap a slot through Store and getters copy it through Load,
 * so a caller keeps its service alive even if the slot is replaced meanwhile. Update runs the
 * callbacks in the order they were added. Clear empties the slots first and the callbacks last.
 */
#include "platform/services/ServiceRegistry.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kw {

namespace {
struct Slots {
    std::mutex mutex;
    std::shared_ptr<IAdMediationService> mediation;
    std::shared_ptr<IAudioAdService> audio;
    std::shared_ptr<IInGameAdService> inGame;
    std::shared_ptr<IAnalyticsService> analytics;
    std::shared_ptr<IAttributionService> attribution;
    std::shared_ptr<ISocialService> social;
    std::shared_ptr<JavaBridge> bridge;
    std::shared_ptr<IReviewService> review;
    std::shared_ptr<IHaptics> haptics;
};
// Built on first use, so a static object elsewhere can register a service during its own
// construction without depending on initialisation order.
Slots& S() {
    static Slots s;
    return s;
}
struct Pump {
    int id;
    std::function<void()> work;
};
std::vector<Pump>& Pumps() {
    static std::vector<Pump> p;
    return p;
}
// Incremented before use, so the first id is 1 and 0 never names a pump.
int g_nextPump = 0;

// The previous service moves into old under the lock and loses this reference only when old goes
// out of scope. Released inside the lock, a destructor joining a worker that is itself blocked in
// Load would deadlock.
template <class T> void Store(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
    std::shared_ptr<T> old;
    {
        std::lock_guard lock(S().mutex);
        old = std::exchange(slot, std::move(value));
    }
    // Released outside the lock: a service's destructor may wait for its own worker thread.
}
// The reference only names the slot; the pointer is read and its count raised while the lock is
// held, so a concurrent Store cannot tear the copy.
template <class T> std::shared_ptr<T> Load(const std::shared_ptr<T>& slot) {
    std::lock_guard lock(S().mutex);
    return slot;
}
} // namespace

void ServiceRegistry::SetAdMediation(std::shared_ptr<IAdMediationService> s) {
    Store(S().mediation, std::move(s));
}
void ServiceRegistry::SetAudioAds(std::shared_ptr<IAudioAdService> s) {
    Store(S().audio, std::move(s));
}
void ServiceRegistry::SetInGameAds(std::shared_ptr<IInGameAdService> s) {
    Store(S().inGame, std::move(s));
}
void ServiceRegistry::SetAnalytics(std::shared_ptr<IAnalyticsService> s) {
    Store(S().analytics, std::move(s));
}
void ServiceRegistry::SetAttribution(std::shared_ptr<IAttributionService> s) {
    Store(S().attribution, std::move(s));
}
void ServiceRegistry::SetSocial(std::shared_ptr<ISocialService> s) {
    Store(S().social, std::move(s));
}
void ServiceRegistry::SetJavaBridge(std::shared_ptr<JavaBridge> b) {
    Store(S().bridge, std::move(b));
}
void ServiceRegistry::SetReview(std::shared_ptr<IReviewService> s) {
    Store(S().review, std::move(s));
}
void ServiceRegistry::SetHaptics(std::shared_ptr<IHaptics> h) {
    Store(S().haptics, std::move(h));
}

std::shared_ptr<IAdMediationService> ServiceRegistry::AdMediation() {
    return Load(S().mediation);
}
std::shared_ptr<IAudioAdService> ServiceRegistry::AudioAds() {
    return Load(S().audio);
}
std::shared_ptr<IInGameAdService> ServiceRegistry::InGameAds() {
    return Load(S().inGame);
}
std::shared_ptr<IAnalyticsService> ServiceRegistry::Analytics() {
    return Load(S().analytics);
}
std::shared_ptr<IAttributionService> ServiceRegistry::Attribution() {
    return Load(S().attribution);
}
std::shared_ptr<ISocialService> ServiceRegistry::Social() {
    return Load(S().social);
}
std::shared_ptr<JavaBridge> ServiceRegistry::Bridge() {
    return Load(S().bridge);
}
std::shared_ptr<IReviewService> ServiceRegistry::Review() {
    return Load(S().review);
}
std::shared_ptr<IHaptics> ServiceRegistry::Haptics() {
    return Load(S().haptics);
}

// An empty function is refused with 0, which RemovePump then matches to nothing.
int ServiceRegistry::AddPump(std::function<void()> pump) {
    if (!pump) return 0;
    Pumps().push_back({++g_nextPump, std::move(pump)});
    return g_nextPump;
}

// Unknown ids are ignored. A pump removed during Update still runs in that pass if its turn has
// not come, so what it captured must live until the pass ends.
void ServiceRegistry::RemovePump(int id) {
    std::erase_if(Pumps(), [id](const Pump& p) { return p.id == id; });
}

void ServiceRegistry::Update() {
    // A copy: a pump may add or remove pumps.
    const std::vector<Pump> pumps = Pumps();
    for (const auto& p : pumps)
        p.work();
}

// Each slot is locked separately, so another thread may briefly find some services gone and others
// present. The id counter is not reset: an old id cannot remove a pump added later.
void ServiceRegistry::Clear() {
    SetAdMediation(nullptr);
    SetAudioAds(nullptr);
    SetInGameAds(nullptr);
    SetAnalytics(nullptr);
    SetAttribution(nullptr);
    SetSocial(nullptr);
    SetJavaBridge(nullptr);
    SetReview(nullptr);
    SetHaptics(nullptr);
    Pumps().clear();
}

} // namespace kw
