#include "sdk/core/Tavlin.h"

#include "../ads/AdsFixture.h"
#include "platform/engine/Application.h"
#include "platform/services/AttributionSdkObject.h"
#include "platform/services/AttributionStandIn.h"
#include "platform/services/EventStore.h"
#include "sdk/core/AttributionAdDataSender.h"
#include "sdk/core/TavlinLogger.h"
#include "support/TempFolder.h"

#include <fstream>
#include <functional>

namespace {

using namespace adtest;
using Quillfen::AdsManager;
using Quillfen::Tavlin;
using Level = kw::LogLevel;

constexpr const char* FOUND_ERROR =
    "[TAVLIN] Found 0 or multiple TavlinSettingss in Resources folder. There should only be one.";

class TavlinTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        _assets = kw::Application::assetsPath();
        kw::Application::SetAssetsPath(_folder.Path().string());
        std::filesystem::create_directories(_folder.Path() / "Resources");
        kw::AttributionSdkObject::instance.Reset();
    }
    void TearDown() override {
        Tavlin::ResetState();
        kw::Application::SetAssetsPath(_assets);
        AdsFixture::TearDown();
    }
    // A settings record at a resources path, with the ad unit ids of the fixture.
    void WriteRecord(const std::string& resourcePath, bool verbose, bool initializeOnLoad = true) {
        const auto file = _folder.Path() / "Resources" / (resourcePath + ".json");
        std::filesystem::create_directories(file.parent_path());
        nlohmann::json doc = {{"type", "TavlinSettings"},
                              {"verboseLogging", verbose},
                              {"adSettings",
                               {{"initializeOnLoad", initializeOnLoad},
                                {"delay", 0},
                                {"AOS_IS_AdUnitID", "is-unit"},
                                {"AOS_RV_AdUnitID", "rv-unit"},
                                {"AOS_BN_AdUnitID", "bn-unit"}}}};
        std::ofstream(file) << doc.dump(2);
    }
    // Both hooks, then time for the mediation SDK to answer and the kinds to load.
    void StartUp() {
        Tavlin::AfterAssembliesLoaded();
        Tavlin::AfterSceneLoad();
        Run(2);
    }
    static void LogOneOfEach() {
        kw::Log::Message("Game", "a message");
        kw::Log::Warning("Game", "a warning");
        kw::Log::Error("Game", "an error");
        kw::Log::Exception("Game", "an exception");
    }
    int CountGameLines() const {
        int n = 0;
        for (auto& l : log->Lines())
            n += l.message.rfind("a", 0) == 0 || l.message.rfind("an ", 0) == 0;
        return n;
    }

    kw::TempFolder _folder;
    std::string _assets;
};

TEST_F(TavlinTest, TheVerboseSwitchGatesEveryLevelAndCanBeTurnedAtRunTime) {
    WriteRecord("TavlinSettings", false);
    Tavlin::AfterAssembliesLoaded();
    EXPECT_TRUE(log->Has("[TAVLIN] Using Tavlin logger")) << "written past the gate";
    LogOneOfEach();
    EXPECT_EQ(CountGameLines(), 0) << log->Joined();
    for (Level level : {Level::Message, Level::Warning, Level::Error, Level::Exception})
        EXPECT_FALSE(Tavlin::Logger()->IsLogTypeAllowed(level));

    Tavlin::SetVerboseLogging(true);
    kw::Log::Error("Game", "an error with its tag");
    auto lines = log->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().message, "an error with its tag");
    EXPECT_EQ(lines.back().level, Level::Error);
    for (Level level : {Level::Message, Level::Warning, Level::Error, Level::Exception})
        EXPECT_TRUE(Tavlin::Logger()->IsLogTypeAllowed(level));
    LogOneOfEach();
    EXPECT_EQ(CountGameLines(), 5);
}

TEST_F(TavlinTest, NoRecordOrTwoRecordsLetEveryLineThroughAndStartNoAds) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
    };
    for (const Case& c : {Case{"none", {}}, Case{"two", {"TavlinSettings", "TavlinSettings/Second"}}}) {
        SCOPED_TRACE(c.name);
        Tavlin::ResetState();
        std::filesystem::remove_all(_folder.Path() / "Resources");
        std::filesystem::create_directories(_folder.Path() / "Resources");
        for (auto& r : c.records)
            WriteRecord(r, false);
        Fresh();
        StartUp();
        EXPECT_FALSE(log->Starting(FOUND_ERROR).empty()) << log->Joined();
        EXPECT_EQ(Tavlin::Settings(), nullptr);
        EXPECT_EQ(log->Has("NOT found, search all"), c.records.empty());
        log->Clear();
        LogOneOfEach();
        EXPECT_EQ(CountGameLines(), 4) << "without a record the gate lets everything through";
        EXPECT_FALSE(AdsManager::IsInitialized());
        EXPECT_EQ(mediation->LoadRequests(), 0);
        Tavlin::SetVerboseLogging(false); // nothing to switch: no crash, no change
        kw::Log::Message("Game", "a late message");
        EXPECT_TRUE(log->Has("a late message"));
    }
}

// The SDK's own line says only that none was found; the next line says what is wrong with the document.
TEST_F(TavlinTest, ASettingsDocumentThatIsNoRecordIsNamedWithItsCause) {
    namespace fs = std::filesystem;
    const fs::path file = _folder.Path() / "Resources" / "TavlinSettings.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* cause;
    };
    const Case cases[] = {
        {"missing", [] {}, "TavlinSettings.json: missing"},
        {"a folder", [&] { fs::create_directories(file); }, "TavlinSettings.json: is a folder, not a file"},
        {"a link loop",
         [&] {
             fs::create_symlink(file.string() + ".b", file);
             fs::create_symlink(file, file.string() + ".b");
         },
         "TavlinSettings.json: cannot open it: it is a loop of symbolic links"},
        {"a top-level array", [&] { std::ofstream(file) << "[1, 2]"; },
         "TavlinSettings.json: the document is array, not a TavlinSettings record"},
        {"another type", [&] { std::ofstream(file) << R"({"type": "AdSettings"})"; },
         "TavlinSettings.json: its \"type\" is \"AdSettings\", not \"TavlinSettings\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tavlin::ResetState();
        fs::remove_all(_folder.Path() / "Resources");
        fs::create_directories(_folder.Path() / "Resources");
        c.make();
        Fresh();
        Tavlin::AfterAssembliesLoaded();
        EXPECT_FALSE(log->Starting(FOUND_ERROR).empty()) << log->Joined();
        const auto causes = log->Starting("[TAVLIN] " + file.string());
        ASSERT_EQ(causes.size(), 1u) << log->Joined();
        EXPECT_NE(causes[0].message.find(c.cause), std::string::npos) << causes[0].message;
        EXPECT_EQ(log->Joined().find("malformed JSON"), std::string::npos) << log->Joined();
    }
}

TEST_F(TavlinTest, ARecordElsewhereIsFoundByTheWiderSearch) {
    WriteRecord("Config/Sdk/MySettings", true);
    StartUp();
    EXPECT_TRUE(log->Has("NOT found, search all"));
    ASSERT_NE(Tavlin::Settings(), nullptr);
    EXPECT_TRUE(AdsManager::IsInitialized());
}

TEST_F(TavlinTest, TheStartUpSetsPrivacyStartsAttributionAndAttachesEachHandlerOnceWhateverRunsTwice) {
    WriteRecord("TavlinSettings", true);
    Tavlin::AfterAssembliesLoaded();
    Tavlin::AfterSceneLoad();
    Tavlin::AfterSceneLoad(); // Initialize twice: still one handler
    EXPECT_EQ(mediation->OnSdkInitializedEvent.Count(), 1u);
    Run(2);
    EXPECT_TRUE(mediation->HasUserConsent());
    EXPECT_FALSE(mediation->DoNotSell());
    EXPECT_EQ(AdsManager::US_PRIVACY_STRING, "1---");
    EXPECT_TRUE(AdsManager::HAS_USER_CONSENT);
    EXPECT_EQ(mediation->SdkKey().size(), 86u) << "the build's key";
    ASSERT_TRUE(kw::AttributionSdkObject::instance);

    // The SDK reports its start a second time: the steps run again but attach nothing twice.
    kw::AttributionSdkObject* first = kw::AttributionSdkObject::instance.Get();
    mediation->OnSdkInitializedEvent.Raise(kw::SdkConfiguration{});
    EXPECT_TRUE(log->Has("[TAVLIN] AdsManager is already initialized!"));
    EXPECT_EQ(kw::AttributionSdkObject::instance.Get(), first) << "no second attribution object";
    EXPECT_EQ(mediation->Interstitial.OnAdRevenuePaidEvent.Count(), 1u);
    EXPECT_EQ(mediation->Rewarded.OnAdRevenuePaidEvent.Count(), 1u);
    EXPECT_EQ(mediation->Banner.OnAdRevenuePaidEvent.Count(), 1u);
}

TEST_F(TavlinTest, WithoutInitializeOnLoadTheAdsWaitForAnExplicitInitialize) {
    WriteRecord("TavlinSettings", true, /*initializeOnLoad=*/false);
    StartUp();
    EXPECT_NE(AdsManager::Settings(), nullptr);
    EXPECT_FALSE(AdsManager::IsInitialized());
    AdsManager::Initialize(Quillfen::AdType::All);
    Run(2);
    EXPECT_NE(AdsManager::RewardedAd(), nullptr);
}

TEST_F(TavlinTest, PaidImpressionsReachTheAttributionStore) {
    kw::TempFolder data;
    kw::EventStore store(data.File("events.db"));
    kw::ServiceRegistry::SetAttribution(std::make_shared<kw::AttributionStandIn>(store));
    WriteRecord("TavlinSettings", true);
    StartUp();
    kw::Time::realtimeSinceStartup = 60;
    ASSERT_TRUE(AdsManager::ShowInterstitial());
    Run(7);
    ASSERT_TRUE(AdsManager::ShowRewarded([] {}));
    Run(7);
    AdsManager::ShowBanner();
    Run(1);
    auto rows = store.Events(kw::AttributionStandIn::SERVICE);
    std::vector<std::string> units;
    for (auto& r : rows)
        if (r.name == kw::AttributionStandIn::AD_REVENUE_EVENT) units.push_back(r.params["adUnitId"]);
    EXPECT_EQ(units, (std::vector<std::string>{"is-unit", "rv-unit", "bn-unit"}));
    kw::ServiceRegistry::SetAttribution(nullptr);
}

} // namespace
