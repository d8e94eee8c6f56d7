#include "sdk/core/Tavlin.h"

#include "sdk/core/TavlinState.h"
#include "sdk/runtime/SdkRuntime.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/services/AttributionSdkObject.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/NetworkPrivacySettings.h"
#include "sdk/ads/SkipOffsetWorkaround.h"
#include "sdk/config/TavlinBuildSettings.h"
#include "sdk/core/AttributionAdDataSender.h"
#include "sdk/core/EventTracker.h"
#include "sdk/core/SocialSdkInitializer.h"
#include "sdk/core/TavlinLogger.h"

#include <cstdlib>
#include <exception>

namespace Quillfen {

namespace {

constexpr const char* TAG = "Tavlin";
std::shared_ptr<Tavlin::TavlinLogger>& LoggerSlot() {
    static std::shared_ptr<Tavlin::TavlinLogger> logger = std::make_shared<Tavlin::TavlinLogger>();
    return logger;
}

struct Record {
    std::string source;
    nlohmann::json doc;
};

// Every settings record of a type under a resources path ("" is all of them), found by the engine's typed
// search; a document that does not parse is reported and passed over.
std::vector<Record> LoadRecords(const std::string& type, const std::string& path) {
    std::vector<Record> out;
    for (const std::string& resource : kw::Resources::FindDocuments(path, type)) {
        const std::string file = kw::Resources::FileFor(resource);
        nlohmann::json doc;
        std::string error;
        if (!kw::Resources::ParseJsonFile(file, doc, error)) {
            kw::Log::Error(TAG, error);
            // A broken document does not count for the caller either: one good record and one that
            // does not parse give a list of one, which LoadTavlinSettings accepts.
            continue;
        }
        out.push_back({file, std::move(doc)});
    }
    return out;
}

} // namespace

bool Tavlin::RegisterStartupHooks() {
    static const bool registered = [] {
        kw::StartupHooks::Register(kw::StartupPhase::BeforeSceneLoad, &Tavlin::AfterAssembliesLoaded);
        kw::StartupHooks::Register(kw::StartupPhase::BeforeSceneLoad, &SkipOffsetWorkaround::SetOffset);
        kw::StartupHooks::Register(kw::StartupPhase::AfterSceneLoad, &Tavlin::AfterSceneLoad);
        // The SDK's state goes with the engine's, so the next start (a second run in the same process)
        // begins as the first did.
        kw::Engine::Get().AddResetHook([] { SdkRuntime::Reset(); });
        return true;
    }();
    return registered;
}

TavlinState& Tavlin::S() {
    return SdkRuntime::Get<TavlinState>();
}

std::shared_ptr<Tavlin::TavlinLogger> Tavlin::Logger() {
    return LoggerSlot();
}

void Tavlin::SetVerboseLogging(bool isVerbose) {
    if (TavlinSettings* settings = S()._settings.load()) settings->verboseLogging = isVerbose;
}

void Tavlin::AfterAssembliesLoaded() {
    // The ad objects go before the engine's and the registry's statics do, so none outlives what it uses.
    static const bool cleanup = std::atexit([] { AdsManager::ResetState(); }) == 0;
    (void)cleanup;
    // The order matters. Loading comes first, so its errors still go to the logger in place before
    // the gate, even when the record turns verbose logging off. That logger must be wrapped before
    // the gate is installed; wrapped afterwards, the gate would forward its lines to itself
    // without end.
    LoadTavlinSettings();
    PrepareLogger();
    UseTavlinLogger();
}

void Tavlin::LoadTavlinSettings() {
    std::vector<Record> found = LoadRecords(TavlinSettings::TYPE, SETTINGS_PATH);
    if (found.empty()) {
        kw::Log::Message(TAG, "NOT found, search all");
        found = LoadRecords(TavlinSettings::TYPE, "");
    }
    if (found.size() != 1) {
        kw::Log::Error(TAG, std::string("[TAVLIN] Found 0 or multiple ") + TavlinSettings::TYPE +
                                "s in Resources folder. There should only be one.");
        // Which ones, so that whoever reads the log knows what to remove.
        if (!found.empty()) {
            std::string files;
            for (const auto& r : found)
                files += (files.empty() ? "" : ", ") + r.source;
            kw::Log::Error(TAG, "[TAVLIN] The records found: " + files);
        }
        // The first line is the SDK's own; this one says what is wrong with the document it looks for.
        if (found.empty())
            if (std::string why = kw::Resources::WhyNotARecord(SETTINGS_PATH, TavlinSettings::TYPE);
                !why.empty() && kw::Resources::LastError().find(why) == std::string::npos)
                kw::Log::Error(TAG, "[TAVLIN] " + why);
        return;
    }
    kw::FieldWarnings warnings;
    auto settings = TavlinSettings::FromJson(found[0].doc, found[0].source, warnings);
    for (const std::string& warning : warnings)
        kw::Log::Warning(TAG, "[TAVLIN] " + warning);
    S()._settingsOwner = settings;
    S()._settings = settings.get();
}

void Tavlin::PrepareLogger() {
    // Its handler is the global logger as it is now, so what passes the gate takes the engine's own path.
    S()._engineLogger = std::make_shared<kw::Logger>(kw::Log::CurrentLogger());
}

void Tavlin::UseTavlinLogger() {
    S()._engineLogger->Log(kw::LogLevel::Message, TAG, "[TAVLIN] Using Tavlin logger");
    AssignLogger(LoggerSlot());
}

void Tavlin::AssignLogger(std::shared_ptr<kw::ILogger> logger) {
    auto previous = kw::Log::SetLogger(std::move(logger));
    if (!S()._replacedLogger) S()._replacedLogger = previous;
}

void Tavlin::AfterSceneLoad() {
    kw::Log::Message(TAG, "[TAVLIN] Initialize..");
    Initialize();
}

void Tavlin::Initialize() {
    auto sdk = kw::ServiceRegistry::AdMediation();
    if (!sdk) {
        kw::Log::Error(TAG, "[TAVLIN] No ad mediation service is set; the SDK does not start");
        return;
    }
    kw::Log::Message(TAG, "[TAVLIN] Initializing " + sdk->Name());
    S()._onSdkInitialized.Reset();
    S()._onSdkInitialized = sdk->OnSdkInitializedEvent.Add(&Tavlin::OnMediationSdkInitialized);
    sdk->SetSdkKey(TavlinBuildSettings::MEDIATION_SDK_KEY);
    sdk->InitializeSdk();
}

void Tavlin::PrepareSettings(const kw::SdkConfiguration&) {
    if (auto sdk = kw::ServiceRegistry::AdMediation()) {
        sdk->SetHasUserConsent(true);
        sdk->SetDoNotSell(false);
    }
    // A device without the network's Java class throws through the bridge; the rest of the start-up
    // does not depend on that network, so it goes on.
    try {
        NetworkPrivacySettings::SetDataProcessingOptions({});
    } catch (const std::exception& e) {
        kw::Log::Error(TAG, std::string("[TAVLIN] The data-processing options were not set: ") + e.what());
    } catch (...) {
        kw::Log::Error(TAG, "[TAVLIN] The data-processing options were not set: unknown failure");
    }
    AdsManager::US_PRIVACY_STRING = "1---";
    AdsManager::HAS_USER_CONSENT = true;
}

void Tavlin::OnMediationSdkInitialized(const kw::SdkConfiguration& sdkConfiguration) {
    PrepareSettings(sdkConfiguration);
    SocialSdkInitializer::Initialize();
    if (!kw::AttributionSdkObject::instance) {
        kw::GameObject* go = kw::SceneManager::GetActiveScene()->CreateGameObject(
            TavlinBuildSettings::ATTRIBUTION_OBJECT_NAME);
        go->AddComponent<kw::AttributionSdkObject>();
        kw::SceneManager::DontDestroyOnLoad(go);
    }
    if (auto sdk = kw::ServiceRegistry::AdMediation()) {
        for (kw::Subscription& s : S()._revenue)
            s.Reset(); // all three removals first, as the start-up has them
        S()._revenue[0] = sdk->Interstitial.OnAdRevenuePaidEvent.Add(&AttributionAdDataSender::SendAdData);
        S()._revenue[1] = sdk->Rewarded.OnAdRevenuePaidEvent.Add(&AttributionAdDataSender::SendAdData);
        S()._revenue[2] = sdk->Banner.OnAdRevenuePaidEvent.Add(&AttributionAdDataSender::SendAdData);
    }
    TavlinSettings* settings = S()._settings.load();
    if (settings) {
        AdsManager::PrepareManager(settings->adSettings);
        if (settings->adSettings->initializeOnLoad) AdsManager::Initialize(AdType::All);
    } else {
        // Without a record there are no ad unit ids to start anything with.
        kw::Log::Error(TAG, "[TAVLIN] No settings record: the ads are not started");
    }
    EventTracker::Initialize();
}

void Tavlin::ResetState() {
    S().Reset();
}

void TavlinState::Reset() {
    if (kw::Log::CurrentLogger() == LoggerSlot()) kw::Log::SetLogger(_replacedLogger);
    _replacedLogger.reset();
    _onSdkInitialized.Reset();
    for (kw::Subscription& s : _revenue)
        s.Reset();
    _settings = nullptr;
    _settingsOwner.reset();
    _engineLogger.reset();
}

bool Tavlin::TavlinLogger::IsLogTypeAllowed(kw::LogLevel) const {
    const TavlinSettings* settings = Tavlin::S()._settings.load(std::memory_order_acquire);
    return !settings || settings->verboseLogging.load(std::memory_order_relaxed);
}

kw::ILogger* Tavlin::TavlinLogger::Pass() const {
    return IsLogTypeAllowed(kw::LogLevel::Message) ? Tavlin::S()._engineLogger.get() : nullptr;
}

std::shared_ptr<kw::LogHandler> Tavlin::TavlinLogger::logHandler() const {
    return S()._engineLogger ? S()._engineLogger->logHandler() : nullptr;
}
void Tavlin::TavlinLogger::SetLogHandler(std::shared_ptr<kw::LogHandler> handler) {
    if (S()._engineLogger) S()._engineLogger->SetLogHandler(std::move(handler));
}
bool Tavlin::TavlinLogger::logEnabled() const {
    return S()._engineLogger && S()._engineLogger->logEnabled();
}
void Tavlin::TavlinLogger::SetLogEnabled(bool enabled) {
    if (S()._engineLogger) S()._engineLogger->SetLogEnabled(enabled);
}
kw::LogLevel Tavlin::TavlinLogger::filterLogType() const {
    return S()._engineLogger ? S()._engineLogger->filterLogType() : kw::LogLevel::Message;
}
void Tavlin::TavlinLogger::SetFilterLogType(kw::LogLevel level) {
    if (S()._engineLogger) S()._engineLogger->SetFilterLogType(level);
}

void Tavlin::TavlinLogger::Log(kw::LogLevel level, std::string_view message, kw::LogContext context) {
    if (auto* engine = Pass()) engine->Log(level, message, context);
}
void Tavlin::TavlinLogger::Log(kw::LogLevel level, std::string_view tag, std::string_view message,
                               kw::LogContext context) {
    if (auto* engine = Pass()) engine->Log(level, tag, message, context);
}
void Tavlin::TavlinLogger::Log(std::string_view tag, std::string_view message, kw::LogContext context) {
    if (auto* engine = Pass()) engine->Log(tag, message, context);
}
void Tavlin::TavlinLogger::LogWarning(std::string_view tag, std::string_view message,
                                      kw::LogContext context) {
    if (auto* engine = Pass()) engine->LogWarning(tag, message, context);
}
void Tavlin::TavlinLogger::LogError(std::string_view tag, std::string_view message, kw::LogContext context) {
    if (auto* engine = Pass()) engine->LogError(tag, message, context);
}
void Tavlin::TavlinLogger::LogException(const std::exception& e, kw::LogContext context) {
    if (auto* engine = Pass()) engine->LogException(e, context);
}
void Tavlin::TavlinLogger::LogFormatV(kw::LogLevel level, kw::LogContext context, const char* format,
                                      std::va_list args) {
    // The argument list is passed on unread, so the wrapped logger reads it from where the caller
    // left it.
    if (auto* engine = Pass()) engine->LogFormatV(level, context, format, args);
}
void Tavlin::TavlinLogger::Write(kw::LogLevel level, std::string_view tag, std::string_view message,
                                 std::string_view context) {
    if (auto* engine = Pass()) engine->Write(level, tag, message, context);
}
void Tavlin::TavlinLogger::WriteException(const std::exception& e, std::string_view context) {
    if (auto* engine = Pass()) engine->WriteException(e, context);
}

} // namespace Quillfen
