#include "sdk/core/Tavlin.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/StartupHooks.h"
#include "platform/services/AttributionSdkObject.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/NetworkPrivacySettings.h"
#include "sdk/ads/SkipOffsetWorkaround.h"
#include "sdk/core/AttributionAdDataSender.h"
#include "sdk/core/EventTracker.h"
#include "sdk/core/SocialSdkInitializer.h"
#include "sdk/core/TavlinBuildSettings.h"
#include "sdk/core/TavlinLogger.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quillfen {

namespace {

constexpr const char* TAG = "Tavlin";
// The key of the bootstrap's handlers on the mediation SDK's notifications.
const char INITIALIZED_KEY = 0;
const char REVENUE_KEY = 0;

std::shared_ptr<Tavlin::TavlinLogger>& LoggerSlot() {
    static std::shared_ptr<Tavlin::TavlinLogger> logger = std::make_shared<Tavlin::TavlinLogger>();
    return logger;
}

struct Record {
    std::string source;
    nlohmann::json doc;
};

// Every settings record of a type under a resources path ("" is all of them): the documents whose "type"
// names it. A document that does not parse is reported and skipped.
std::vector<Record> LoadRecords(const std::string& type, const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(kw::Application::assetsPath()) / "Resources";
    std::vector<fs::path> files;
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(root / (path + ".json"), ec)) files.push_back(root / (path + ".json"));
    const fs::path dir = path.empty() ? root : root / path;
    if (fs::is_directory(dir, ec))
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::vector<Record> out;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json doc;
        try {
            doc = nlohmann::json::parse(text.str());
        } catch (const nlohmann::json::exception& e) {
            // Only a document that says it is of this type would matter; one that cannot be read might.
            if (text.str().find("\"" + type + "\"") != std::string::npos)
                kw::Log::Error(TAG, file.string() + ": not readable as a settings record: " + e.what());
            continue;
        }
        if (doc.is_object() && doc.contains("type") && doc["type"] == type) out.push_back({file.string(), doc});
    }
    return out;
}

} // namespace

bool Tavlin::RegisterStartupHooks() {
    static const bool registered = [] {
        kw::StartupHooks::Register(kw::StartupPhase::BeforeSceneLoad, &Tavlin::AfterAssembliesLoaded);
        kw::StartupHooks::Register(kw::StartupPhase::BeforeSceneLoad, &SkipOffsetWorkaround::SetOffset);
        kw::StartupHooks::Register(kw::StartupPhase::AfterSceneLoad, &Tavlin::AfterSceneLoad);
        return true;
    }();
    return registered;
}

std::shared_ptr<Tavlin::TavlinLogger> Tavlin::Logger() { return LoggerSlot(); }

void Tavlin::SetVerboseLogging(bool isVerbose) {
    if (TavlinSettings* settings = _settings.load()) settings->verboseLogging = isVerbose;
}

void Tavlin::AfterAssembliesLoaded() {
    // The ad objects go before the engine's and the registry's statics do, so none outlives what it uses.
    static const bool cleanup = std::atexit([] { AdsManager::ResetState(); }) == 0;
    (void)cleanup;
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
        std::string where;
        for (const auto& r : found) where += (where.empty() ? " (" : ", ") + r.source;
        if (!where.empty()) where += ")";
        kw::Log::Error(TAG, std::string("[TAVLIN] Found 0 or multiple ") + TavlinSettings::TYPE +
                                "s in Resources folder. There should only be one." + where);
        return;
    }
    std::string error;
    auto settings = TavlinSettings::FromJson(found[0].doc, found[0].source, error);
    if (!settings) {
        kw::Log::Error(TAG, "[TAVLIN] " + error);
        return;
    }
    _settingsOwner = settings;
    _settings = settings.get();
}

void Tavlin::PrepareLogger() { _engineLogger = kw::Log::Handler(); }

void Tavlin::UseTavlinLogger() {
    if (_engineLogger) _engineLogger->Write(kw::LogLevel::Message, TAG, "[TAVLIN] Using Tavlin logger", {});
    AssignLogger(LoggerSlot());
}

void Tavlin::AssignLogger(std::shared_ptr<kw::LogHandler> logger) { kw::Log::SetHandler(std::move(logger)); }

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
    sdk->OnSdkInitializedEvent.Remove(&INITIALIZED_KEY);
    sdk->OnSdkInitializedEvent.Add(&INITIALIZED_KEY, &Tavlin::OnMediationSdkInitialized);
    sdk->SetSdkKey(TavlinBuildSettings::MEDIATION_SDK_KEY);
    sdk->InitializeSdk();
}

void Tavlin::PrepareSettings(const kw::SdkConfiguration&) {
    if (auto sdk = kw::ServiceRegistry::AdMediation()) {
        sdk->SetHasUserConsent(true);
        sdk->SetDoNotSell(false);
    }
    NetworkPrivacySettings::SetDataProcessingOptions({});
    AdsManager::US_PRIVACY_STRING = "1---";
    AdsManager::HAS_USER_CONSENT = true;
}

void Tavlin::OnMediationSdkInitialized(const kw::SdkConfiguration& sdkConfiguration) {
    PrepareSettings(sdkConfiguration);
    SocialSdkInitializer::Initialize();
    if (!kw::AttributionSdkObject::instance) {
        kw::GameObject* go =
            kw::SceneManager::GetActiveScene()->CreateGameObject(TavlinBuildSettings::ATTRIBUTION_OBJECT_NAME);
        go->AddComponent<kw::AttributionSdkObject>();
        kw::SceneManager::DontDestroyOnLoad(go);
    }
    if (auto sdk = kw::ServiceRegistry::AdMediation()) {
        sdk->Interstitial.OnAdRevenuePaidEvent.Remove(&REVENUE_KEY);
        sdk->Rewarded.OnAdRevenuePaidEvent.Remove(&REVENUE_KEY);
        sdk->Banner.OnAdRevenuePaidEvent.Remove(&REVENUE_KEY);
        sdk->Interstitial.OnAdRevenuePaidEvent.Add(&REVENUE_KEY, &AttributionAdDataSender::SendAdData);
        sdk->Rewarded.OnAdRevenuePaidEvent.Add(&REVENUE_KEY, &AttributionAdDataSender::SendAdData);
        sdk->Banner.OnAdRevenuePaidEvent.Add(&REVENUE_KEY, &AttributionAdDataSender::SendAdData);
    }
    TavlinSettings* settings = _settings.load();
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
    if (kw::Log::Handler() == LoggerSlot() && _engineLogger) kw::Log::SetHandler(_engineLogger);
    if (auto sdk = kw::ServiceRegistry::AdMediation()) sdk->OnSdkInitializedEvent.Remove(&INITIALIZED_KEY);
    _settings = nullptr;
    _settingsOwner.reset();
    _engineLogger.reset();
}

void Tavlin::TavlinLogger::Write(kw::LogLevel level, std::string_view tag, std::string_view message,
                                 std::string_view context) {
    if (!IsLogTypeAllowed(level)) return;
    if (auto& engine = Tavlin::_engineLogger) engine->Write(level, tag, message, context);
}

bool Tavlin::TavlinLogger::IsLogTypeAllowed(kw::LogLevel) const {
    const TavlinSettings* settings = Tavlin::_settings.load(std::memory_order_acquire);
    return !settings || settings->verboseLogging.load(std::memory_order_relaxed);
}

} // namespace Quillfen
