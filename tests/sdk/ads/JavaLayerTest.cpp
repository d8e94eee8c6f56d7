/*
 * Checks the calls the ads code makes into static Java methods, through a bridge on which a test
 * registers just the methods it wants to exist. A registered method writes its name and arguments
 * as one line of text into a list, and the tests compare that list with the calls they expect. The
 * bridge has to be in the service registry before the code under test runs.
 */
#include "AdsFixture.h"

#include "sdk/ads/NetworkPrivacySettings.h"
#include "sdk/ads/SkipOffsetWorkaround.h"
#include "sdk/config/TavlinBuildSettings.h"

namespace {

using namespace adtest;
using Quillfen::TavlinBuildSettings::PRIVACY_JAVA_CLASS;
using Quillfen::TavlinBuildSettings::SKIP_OFFSET_JAVA_CLASS;

class JavaLayerTest : public AdsFixture {
  protected:
    std::shared_ptr<kw::JavaBridge> bridge = std::make_shared<kw::JavaBridge>();
    std::vector<std::string> calls;
    void SetUp() override {
        AdsFixture::SetUp();
        kw::ServiceRegistry::SetJavaBridge(bridge);
    }
    void Record(const std::string& cls, const std::string& method) {
        // Ints are written as numbers and a string list as its size in brackets; an argument of
        // another type adds nothing. A list of one string followed by 1 and 1000 gives
        // "name([1],1,1000,)", so the comma before the closing bracket belongs to the expected
        // text.
        bridge->RegisterStaticMethod(cls, method, [this, method](const std::vector<kw::JavaValue>& args) {
            std::string line = method;
            line.append("(");
            for (const auto& a : args) {
                if (auto* i = std::get_if<int>(&a)) line.append(std::to_string(*i)).append(",");
                if (auto* l = std::get_if<std::vector<std::string>>(&a))
                    line.append("[").append(std::to_string(l->size())).append("],");
            }
            calls.push_back(line.append(")"));
            return kw::JavaValue{};
        });
    }
};

TEST_F(JavaLayerTest, TheSkipOffsetIsSetOnBothKindsOrTheFailureIsLoggedAndStartUpGoesOn) {
    // Nothing is registered yet, so the class lookup fails. The failure has to end as one ordinary
    // log message: an exception leaving this call would end the test here.
    Quillfen::SkipOffsetWorkaround::SetOffset(); // a device without the network's class
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_NE(log->Lines()[0].message.find("java.lang.ClassNotFoundException"), std::string::npos)
        << log->Joined();
    EXPECT_EQ(log->Lines()[0].level, kw::LogLevel::Message);
    EXPECT_TRUE(calls.empty());

    log->Clear();
    Record(SKIP_OFFSET_JAVA_CLASS, "setHtmlInterstitialSkipOffset");
    Record(SKIP_OFFSET_JAVA_CLASS, "setVideoInterstitialSkipOffset");
    Quillfen::SkipOffsetWorkaround::SetOffset();
    // Comparing whole lists also fixes the order, HTML before video, and that each is called once.
    EXPECT_EQ(calls, (std::vector<std::string>{"setHtmlInterstitialSkipOffset(5,)",
                                               "setVideoInterstitialSkipOffset(5,)"}));
    EXPECT_TRUE(log->Has("[FIX] Setting Ostrel skip offset set to 5s"));
}

TEST_F(JavaLayerTest, DataProcessingOptionsGoOverInBothForms) {
    Record(PRIVACY_JAVA_CLASS, "setDataProcessingOptions");
    // Both forms share one Java method name, so they differ only in their arguments: the list
    // alone, or the list with two ints.
    Quillfen::NetworkPrivacySettings::SetDataProcessingOptions({});
    Quillfen::NetworkPrivacySettings::SetDataProcessingOptions({"LDU"}, 1, 1000);
    EXPECT_EQ(calls, (std::vector<std::string>{"setDataProcessingOptions([0],)",
                                               "setDataProcessingOptions([1],1,1000,)"}));
}

} // namespace
