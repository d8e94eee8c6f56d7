#include "sdk/core/Tavlin.h"
#include "support/SdkTestViews.h"

#include "../ads/AdsFixture.h"
#include "platform/engine/Application.h"
#include "platform/services/AttributionSdkObject.h"
#include "platform/services/JavaBridge.h"
#include "platform/standins/AttributionStandIn.h"
#include "platform/standins/EventStore.h"
#include "sdk/core/AttributionAdDataSender.h"
#include "sdk/core/EventTracker.h"
#include "sdk/core/TavlinLogger.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

using namespace adtest;
using Quillfen::AdsManager;
using Quillfen::Tavlin;
using Level = kw::LogLevel;

// Compared with whole log messages, so it must match the SDK's line letter for letter.
constexpr const char* FOUND_ERROR =
    "[TAVLIN] Found 0 or multiple TavlinSettingss in Resources folder. There should only be one.";

// Adds to the ads fixture a private assets folder, helpers that write records into it, and helpers
// that send and count log lines as a game would.
class TavlinTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // The path is process-wide, so the old one is kept for TearDown.
        _assets = kw::Application::assetsPath();
        kw::Application::SetAssetsPath(_folder.Path().string());
        std::filesystem::create_directories(_folder.Path() / "Resources");
        // The attribution object is held in a static that an earlier test may have filled; it has
        // to be empty for a test to show that the start-up creates it.
        kw::AttributionSdkObject::instance.Reset();
    }
    void TearDown() override {
        // The SDK is reset while the fixture's services are still in place; AdsFixture takes those
        // down last.
        Tavlin::ResetState();
        kw::Application::SetAssetsPath(_assets);
        AdsFixture::TearDown();
    }
    // A settings record at a resources path, with the ad unit ids of the fixture.
    // extra replaces or adds fields of adSettings.
    void WriteRecord(const std::string& resourcePath, bool verbose, bool initializeOnLoad = true,
                     const nlohmann::json& extra = nlohmann::json::object()) {
        const auto file = _folder.Path() / "Resources" / (resourcePath + ".json");
        // A resource path may contain folders, such as Config/Sdk/MySettings, and an ofstream does
        // not create them.
        std::filesystem::create_directories(file.parent_path());
        nlohmann::json doc = {{"type", "TavlinSettings"},
                              {"verboseLogging", verbose},
                              {"adSettings",
                               {{"initializeOnLoad", initializeOnLoad},
                                {"delay", 0},
                                {"AOS_IS_AdUnitID", "is-unit"},
                                {"AOS_RV_AdUnitID", "rv-unit"},
                                {"AOS_BN_AdUnitID", "bn-unit"}}}};
        // The merge is shallow: a key that exists is replaced as a whole, and a new one is added.
        doc["adSettings"].update(extra);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a start-up reads it.
        std::ofstream(file) << doc.dump(2);
    }
    // The full path in the form in which log messages are searched for it.
    std::string RecordFile() const { return (_folder.Path() / "Resources" / "TavlinSettings.json").string(); }
    // Both hooks, then time for the mediation SDK to answer and the kinds to load.
    void StartUp() {
        // This order matters: the second hook works with the settings that the first one has
        // loaded.
        Tavlin::AfterAssembliesLoaded();
        Tavlin::AfterSceneLoad();
        Run(2);
    }
    // Each of the four messages begins with the letter a, which is what CountGameLines looks for.
    static void LogOneOfEach() {
        kw::Log::Message("Game", "a message");
        kw::Log::Warning("Game", "a warning");
        kw::Log::Error("Game", "an error");
        kw::Log::Exception("Game", "an exception");
    }
    // Searching backwards from position 0 tests the start of the message only. The SDK's own lines
    // begin with its bracketed tag and so are not counted; the two conditions are joined by or, so
    // a line adds at most 1.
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
    // The first hook alone is enough to install the gate; no ads are started in this test.
    Tavlin::AfterAssembliesLoaded();
    EXPECT_TRUE(log->Has("[TAVLIN] Using Tavlin logger")) << "written past the gate";
    LogOneOfEach();
    EXPECT_EQ(CountGameLines(), 0) << log->Joined();
    for (Level level : {Level::Message, Level::Warning, Level::Error, Level::Exception})
        EXPECT_FALSE(Quillfen::TavlinTestView::Logger()->IsLogTypeAllowed(level));

    // Acts on the logger already in place, without a new start-up.
    Tavlin::SetVerboseLogging(true);
    kw::Log::Error("Game", "an error with its tag");
    auto lines = log->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().message, "an error with its tag");
    EXPECT_EQ(lines.back().level, Level::Error);
    for (Level level : {Level::Message, Level::Warning, Level::Error, Level::Exception})
        EXPECT_TRUE(Quillfen::TavlinTestView::Logger()->IsLogTypeAllowed(level));
    LogOneOfEach();
    // Four lines from this round plus the tagged error above make 5. The four written while the
    // gate was shut are lost, not held back, or the count would be 9.
    EXPECT_EQ(CountGameLines(), 5);
}

TEST_F(TavlinTest, NoRecordOrTwoRecordsLetEveryLineThroughAndStartNoAds) {
    struct Case {
        const char* name;
        std::vector<std::string> records;
    };
    // The second case has TavlinSettings.json and, in a folder of the same name beside it,
    // Second.json. A record at the usual path is therefore not enough if there is another one
    // below it.
    for (const Case& c : {Case{"none", {}}, Case{"two", {"TavlinSettings", "TavlinSettings/Second"}}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a clean SDK, an empty Resources folder and a fresh fixture before its
        // start-up, or the first case's state would leak into the second.
        Tavlin::ResetState();
        std::filesystem::remove_all(_folder.Path() / "Resources");
        std::filesystem::create_directories(_folder.Path() / "Resources");
        // Both records switch verbose logging off, so the game lines that get through later prove
        // that neither was used.
        for (auto& r : c.records)
            WriteRecord(r, false);
        Fresh();
        StartUp();
        // The line as it stands, and the files found, if any, on the next one.
        auto lines = log->Lines();
        auto found =
            std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.message == FOUND_ERROR; });
        // Ends the test if the line is missing, because found is dereferenced below.
        ASSERT_NE(found, lines.end()) << log->Joined();
        EXPECT_EQ(found->level, Level::Error);
        // Both hooks have run, yet the error may appear just once.
        EXPECT_EQ(log->Starting(FOUND_ERROR).size(), 1u);
        if (!c.records.empty()) {
            // Guards found[1], the line that must name both files.
            ASSERT_NE(found + 1, lines.end());
            for (auto& r : c.records)
                EXPECT_NE(found[1].message.find((_folder.Path() / "Resources" / (r + ".json")).string()),
                          std::string::npos)
                    << found[1].message;
        }
        EXPECT_EQ(Quillfen::TavlinTestView::Settings(), nullptr);
        // The wider search belongs to the case where the usual path gives nothing. With two
        // records the first lookup already finds some, so that line must be absent.
        EXPECT_EQ(log->Has("NOT found, search all"), c.records.empty());
        log->Clear();
        LogOneOfEach();
        EXPECT_EQ(CountGameLines(), 4) << "without a record the gate lets everything through";
        EXPECT_FALSE(Quillfen::AdsTestView::IsInitialized());
        // No ad may even have been requested from the mediation.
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
    // make puts the unusable document in place, and cause is the part of the log line that must
    // explain it.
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
             // Each link points to the other, so opening either one can never arrive at a file.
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
        // remove_all deletes links themselves and does not follow them, so the loop of an earlier
        // case is cleared too.
        fs::remove_all(_folder.Path() / "Resources");
        fs::create_directories(_folder.Path() / "Resources");
        c.make();
        Fresh();
        Tavlin::AfterAssembliesLoaded();
        EXPECT_FALSE(log->Starting(FOUND_ERROR).empty()) << log->Joined();
        // The prefix holds the document's full path, so this picks out the line about this file;
        // there must be exactly one.
        const auto causes = log->Starting("[TAVLIN] " + file.string());
        ASSERT_EQ(causes.size(), 1u) << log->Joined();
        EXPECT_NE(causes[0].message.find(c.cause), std::string::npos) << causes[0].message;
        // The array and the record of another type are valid JSON, so calling them malformed would
        // give the wrong cause.
        EXPECT_EQ(log->Joined().find("malformed JSON"), std::string::npos) << log->Joined();
    }
}

TEST_F(TavlinTest, ARecordElsewhereIsFoundByTheWiderSearch) {
    // Not the usual path, so the first lookup misses and the record must come from the search over
    // the whole folder.
    WriteRecord("Config/Sdk/MySettings", true);
    StartUp();
    EXPECT_TRUE(log->Has("NOT found, search all"));
    ASSERT_NE(Quillfen::TavlinTestView::Settings(), nullptr);
    EXPECT_TRUE(Quillfen::AdsTestView::IsInitialized());
}

TEST_F(TavlinTest, TheStartUpSetsPrivacyStartsAttributionAndAttachesEachHandlerOnceWhateverRunsTwice) {
    WriteRecord("TavlinSettings", true);
    Tavlin::AfterAssembliesLoaded();
    Tavlin::AfterSceneLoad();
    Tavlin::AfterSceneLoad(); // Initialize twice: still one handler
    // Counted before any time passes, so it shows the handlers as the hooks left them.
    EXPECT_EQ(mediation->OnSdkInitializedEvent.Count(), 1u);
    // The mediation SDK answers during this run; the privacy values and the attribution object are
    // checked after it.
    Run(2);
    EXPECT_TRUE(mediation->HasUserConsent());
    EXPECT_FALSE(mediation->DoNotSell());
    EXPECT_EQ(AdsManager::US_PRIVACY_STRING, "1---");
    EXPECT_TRUE(AdsManager::HAS_USER_CONSENT);
    EXPECT_EQ(mediation->SdkKey().size(), 86u) << "the build's key";
    ASSERT_TRUE(kw::AttributionSdkObject::instance);

    // The SDK reports its start a second time: the steps run again but attach nothing twice.
    kw::AttributionSdkObject* first = kw::AttributionSdkObject::instance.Get();
    // Raised by hand to repeat the answer from the mediation SDK, which runs the steps behind it
    // again.
    mediation->OnSdkInitializedEvent.Raise(kw::SdkConfiguration{});
    EXPECT_TRUE(log->Has("[TAVLIN] AdsManager is already initialized!"));
    EXPECT_EQ(kw::AttributionSdkObject::instance.Get(), first) << "no second attribution object";
    // One handler for each ad kind; a second attachment would give 2 and report each paid
    // impression twice.
    EXPECT_EQ(mediation->Interstitial.OnAdRevenuePaidEvent.Count(), 1u);
    EXPECT_EQ(mediation->Rewarded.OnAdRevenuePaidEvent.Count(), 1u);
    EXPECT_EQ(mediation->Banner.OnAdRevenuePaidEvent.Count(), 1u);
}

// A device without the privacy network's Java class: the bridge throws, and the start-up logs it once and
// goes on with every step after it, in order.
TEST_F(TavlinTest, ABridgeWithoutThePrivacyClassStillStartsEverythingAfterIt) {
    kw::ServiceRegistry::SetJavaBridge(std::make_shared<kw::JavaBridge>());
    WriteRecord("TavlinSettings", true);
    StartUp();

    EXPECT_EQ(AdsManager::US_PRIVACY_STRING, "1---");
    EXPECT_TRUE(AdsManager::HAS_USER_CONSENT);
    EXPECT_TRUE(kw::AttributionSdkObject::instance);
    EXPECT_EQ(mediation->Rewarded.OnAdRevenuePaidEvent.Count(), 1u);
    EXPECT_TRUE(Quillfen::AdsTestView::IsInitialized());
    EXPECT_NE(Quillfen::AdsTestView::RewardedAd(), nullptr);

    auto lines = log->Lines();
    // Index of the first line that begins with the prefix, or -1 if there is none.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].message.rfind(prefix, 0) == 0) return int(i);
        return -1;
    };
    // failures counts the lines that carry the bridge's error, and failure keeps the position of
    // the last one. With the count required to be 1, that position is the only one.
    int failures = 0, failure = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].message.find(kw::JavaBridgeException::CLASS_NOT_FOUND) != std::string::npos) {
            ++failures;
            failure = int(i);
            EXPECT_EQ(lines[i].level, Level::Error);
            EXPECT_EQ(lines[i].message.rfind("[TAVLIN] ", 0), 0u) << lines[i].message;
        }
    EXPECT_EQ(failures, 1) << log->Joined();
    // The steps after the privacy values: social, ads, analytics (the fixture has no social or analytics
    // service, so each says so).
    const int social = at("[TAVLIN] No social service is set");
    const int prepare = at("[TAVLIN] Preparing Ads Manager");
    const int initialize = at("[TAVLIN] Initializing AdsManager..");
    const int analytics = at("[TAVLIN] No analytics service is set");
    // Starts a strictly rising chain of positions. A step that was not logged has position -1,
    // which is below its predecessor, so the chain checks presence as well as order.
    EXPECT_LE(0, failure);
    EXPECT_LT(failure, social);
    EXPECT_LT(social, prepare);
    EXPECT_LT(prepare, initialize);
    EXPECT_LT(initialize, analytics) << log->Joined();
}

// The ranges are the editor's sliders: a stored interval of 150 is used as it stands, with one warning, and
// the ads start.
TEST_F(TavlinTest, AnIntervalOutsideItsEditorRangeIsUsedWithOneWarningAndTheAdsStart) {
    WriteRecord("TavlinSettings", false, true, {{"interstitialInterval", 150}});
    StartUp();
    ASSERT_NE(Quillfen::TavlinTestView::Settings(), nullptr);
    // The value is neither cut to the upper end of 120 nor replaced by the default.
    EXPECT_EQ(Quillfen::AdsTestView::Settings()->interstitialInterval, 150.0f);
    EXPECT_TRUE(Quillfen::AdsTestView::IsInitialized());
    EXPECT_NE(Quillfen::AdsTestView::InterstitialAd(), nullptr);
    // Collected from the whole start-up, so a warning from any other step would also break the
    // count of 1. The record has verbose logging off, yet this warning must still be in the log.
    std::vector<std::string> warnings;
    for (const auto& l : log->Lines())
        if (l.level == Level::Warning) warnings.push_back(l.message);
    ASSERT_EQ(warnings.size(), 1u) << log->Joined();
    EXPECT_EQ(warnings[0], "[TAVLIN] " + RecordFile() +
                               ": adSettings.interstitialInterval is 150, outside its editor range 5 to 120; "
                               "it is used as stored");
    LogOneOfEach();
    EXPECT_EQ(CountGameLines(), 0) << "the record's verbose switch closes the gate";
}

// Each field of the record on its own: one value that cannot be used keeps its default with one warning
// naming the file and the field, and costs nothing else.
TEST(TavlinSettingsRecord, EachFieldIsReadOnItsOwn) {
    using Quillfen::AdSettings;
    // One faulty adSettings object, a check of the values that come out of it, and the text that
    // its warning must contain.
    struct Case {
        const char* adSettings;
        std::function<bool(const AdSettings&)> holds;
        const char* mentions; // in the one warning
    };
    // The rows show two treatments. A value that cannot work falls back to the default: a delay of
    // -1 gives 2, and so does 1e39, which is beyond the largest float of about 3.4e38. A value
    // merely outside the editor's range is kept, so 12 stays 12. A misspelt key is ignored, which
    // leaves the real interval at 45.
    const Case cases[] = {
        {R"({"delay": -1})", [](const AdSettings& a) { return a.delay == 2; },
         "adSettings.delay is -1, which cannot work"},
        {R"({"delay": 1e39})", [](const AdSettings& a) { return a.delay == 2; },
         "adSettings.delay: expected a number within the range of a float"},
        {R"({"delay": 12})", [](const AdSettings& a) { return a.delay == 12; },
         "adSettings.delay is 12, outside its editor range 0 to 10"},
        {R"({"interstitalInterval": 30})", [](const AdSettings& a) { return a.interstitialInterval == 45; },
         "adSettings.interstitalInterval: unknown field; it is ignored"},
        {R"({"initializeOnLoad": "yes"})", [](const AdSettings& a) { return a.initializeOnLoad; },
         "adSettings.initializeOnLoad: expected true or false"},
        {R"({"bannerPosition": 9})",
         [](const AdSettings& a) { return a.bannerPosition == kw::BannerPosition::BottomCenter; },
         "adSettings.bannerPosition is 9, which cannot work"},
        {R"({"adInitializationOrder": 70000})",
         [](const AdSettings& a) {
             // The number matches no order, so the field keeps its default order.
             return a.adInitializationOrder == Quillfen::AdInitializationOrder::Banner_Inter_Reward;
         },
         "adSettings.adInitializationOrder is 70000"},
        {R"({"legacyAudioLogo": 5})",
         [](const AdSettings& a) { return a.legacyAudioLogo && a.legacyAudioLogo->logoSize == 64; },
         "adSettings.legacyAudioLogo: expected an object"},
        {R"({"legacyAudioLogo": {"logoSize": "big", "logoAnchor": 4, "logoOffset": {"y": 20}}})",
         [](const AdSettings& a) {
             // The rule holds inside a nested object too: the bad logoSize falls back to 64, while
             // its neighbours, anchor 4 and y 20, are still read.
             return a.legacyAudioLogo->logoSize == 64 &&
                    a.legacyAudioLogo->logoAnchor == kw::AudioLogoPosition::Center &&
                    a.legacyAudioLogo->logoOffset.y == 20;
         },
         "adSettings.legacyAudioLogo.logoSize: expected a number, got \"big\"; it keeps its default 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adSettings);
        nlohmann::json doc = {{"type", "TavlinSettings"},
                              {"verboseLogging", true},
                              {"adSettings", nlohmann::json::parse(c.adSettings)}};
        // A good field is put beside the faulty one, to show below that it survives.
        doc["adSettings"]["AOS_RV_AdUnitID"] = "rv-unit";
        // FromJson adds its warnings to this list, so each case gets a new one.
        kw::FieldWarnings warnings;
        auto record = Quillfen::TavlinSettings::FromJson(doc, "Settings.json", warnings);
        // Even with a faulty field the document still counts as a record.
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->verboseLogging) << "the other fields still count";
        EXPECT_EQ(record->adSettings->AOS_RV_AdUnitID, "rv-unit");
        EXPECT_TRUE(c.holds(*record->adSettings));
        // Must hold before warnings[0] is read; it also rules out a second warning about the same
        // field.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Settings.json: ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.mentions), std::string::npos) << warnings[0];
    }
}

// Only a document that does not parse is no record: the start-up says which file and starts no ads.
TEST_F(TavlinTest, ARecordThatDoesNotParseIsNoRecord) {
    // The text breaks off inside the word true and has no closing brace, so the parser must reject
    // it.
    std::ofstream(RecordFile()) << R"({"type": "TavlinSettings", "verboseLogging": tru)";
    StartUp();
    EXPECT_EQ(Quillfen::TavlinTestView::Settings(), nullptr);
    EXPECT_FALSE(Quillfen::AdsTestView::IsInitialized());
    // Looks for any error line that contains the file's path, so the test does not depend on the
    // parser's wording.
    bool named = false;
    for (const auto& l : log->Lines())
        named = named || (l.level == Level::Error && l.message.find(RecordFile()) != std::string::npos);
    EXPECT_TRUE(named) << log->Joined();
}

// The SDK's state is one runtime object: the engine's one reset puts all of it back, so a second run in
// the same process starts as the first did.
TEST_F(TavlinTest, TheEnginesResetPutsTheWholeSdkBackToItsFirstUse) {
    WriteRecord("TavlinSettings", true);
    StartUp(); // no analytics service in this fixture: the tracker's check clears its flag
    // One interstitial impression raises IS_COUNT to 1, which gives the reset a counter to clear.
    kw::AdInfo interstitial;
    interstitial.Format = "INTER";
    Quillfen::AttributionAdDataSender::SendAdData("is-unit", interstitial);
    // These checks come before the reset to show that each value has moved away from its first
    // state; otherwise the checks after it could pass with nothing undone.
    ASSERT_TRUE(Quillfen::AdsTestView::IsInitialized());
    ASSERT_NE(Quillfen::TavlinTestView::Settings(), nullptr);
    ASSERT_EQ(Quillfen::AttributionAdDataSender::IS_COUNT, 1);
    ASSERT_FALSE(Quillfen::EventTracker::IsInitialized());
    ASSERT_NE(kw::Log::CurrentLogger(), nullptr);
    ASSERT_EQ(AdsManager::US_PRIVACY_STRING, "1---");
    // Remembered so that the logger in place after the reset can be told apart from the SDK's own.
    const auto gate = kw::Log::CurrentLogger();

    kw::Engine::Get().Reset();
    EXPECT_FALSE(Quillfen::AdsTestView::IsInitialized());
    EXPECT_EQ(Quillfen::AdsTestView::RewardedAd(), nullptr);
    EXPECT_EQ(AdsManager::US_PRIVACY_STRING, "");
    EXPECT_FALSE(AdsManager::HAS_USER_CONSENT);
    EXPECT_EQ(Quillfen::TavlinTestView::Settings(), nullptr);
    EXPECT_NE(kw::Log::CurrentLogger(), gate) << "the engine's logger is back";
    EXPECT_EQ(Quillfen::AttributionAdDataSender::IS_COUNT, 0);
    // The tracker starts out as initialized, so true is its first state here, not a sign of a
    // finished check.
    EXPECT_TRUE(Quillfen::EventTracker::IsInitialized());
    // The mediation object belongs to the fixture and outlives the reset, so the SDK's handlers
    // must have been detached from it.
    EXPECT_EQ(mediation->OnSdkInitializedEvent.Count(), 0u);
    EXPECT_EQ(mediation->Interstitial.OnAdRevenuePaidEvent.Count(), 0u);
}

TEST_F(TavlinTest, WithoutInitializeOnLoadTheAdsWaitForAnExplicitInitialize) {
    WriteRecord("TavlinSettings", true, /*initializeOnLoad=*/false);
    StartUp();
    // The record has been read and passed on to the ads; just their start is held back.
    EXPECT_NE(Quillfen::AdsTestView::Settings(), nullptr);
    EXPECT_FALSE(Quillfen::AdsTestView::IsInitialized());
    AdsManager::Initialize(Quillfen::AdType::All);
    // Loading takes simulated time, so the rewarded ad is looked for after this run.
    Run(2);
    EXPECT_NE(Quillfen::AdsTestView::RewardedAd(), nullptr);
}

TEST_F(TavlinTest, PaidImpressionsReachTheAttributionStore) {
    // Declared before the store, so the folder is removed after the database in it has been
    // closed.
    kw::TempFolder data;
    kw::EventStore store(data.File("events.db"));
    // Has to be registered before the first impression is paid, or the revenue would have no store
    // to arrive in.
    kw::ServiceRegistry::SetAttribution(std::make_shared<kw::AttributionStandIn>(store));
    WriteRecord("TavlinSettings", true);
    StartUp();
    // The clock is set by hand to 60, beyond the default interstitial interval of 45 that this
    // record leaves unchanged.
    kw::Time::realtimeSinceStartup = 60;
    ASSERT_TRUE(AdsManager::ShowInterstitial());
    // Time for the interstitial to run its course before the rewarded ad is shown; the next call
    // does the same for the rewarded one.
    Run(7);
    ASSERT_TRUE(AdsManager::ShowRewarded([] {}));
    Run(7);
    AdsManager::ShowBanner();
    Run(1);
    // The rows may hold other attribution events as well, so the loop below keeps the ad revenue
    // ones.
    auto rows = store.Events(kw::AttributionStandIn::SERVICE);
    std::vector<std::string> units;
    for (auto& r : rows)
        if (r.name == kw::AttributionStandIn::AD_REVENUE_EVENT) units.push_back(r.params["adUnitId"]);
    // One row for each ad shown, in the order shown; a second report of the same impression would
    // lengthen the list.
    EXPECT_EQ(units, (std::vector<std::string>{"is-unit", "rv-unit", "bn-unit"}));
    // The store is local to this test, so the service built on it leaves the registry here, before
    // the store is destroyed. The fixture's TearDown runs only after that.
    kw::ServiceRegistry::SetAttribution(nullptr);
}

} // namespace
