// Shipped settings documents (an animator controller, the cross-promotion list) with one value replaced
// by something hostile, or cut off: each is either read, or refused with an error naming its file, and an
// animator given what was read either runs or says why not. Nothing may crash, hang or throw.
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/RenderTypes.h"

#include "support/LogCapture.h"
#include "support/VideoListRecord.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace kw;
namespace fs = std::filesystem;

namespace {

using List = test::VideoListRecord;
using Entry = test::VideoListEntry;

const char* const HOSTILE[] = {"1e400",   "-1e400",
                               "-1",      "0",
                               "1e38",    "3.5",
                               "null",    "true",
                               "\"\"",    "\"x\"",
                               "[]",      "{}",
                               "[1e400]", "{\"comment\": 1}",
                               "-0",      "18446744073709551616"};

// Every value of a document, by its JSON pointer.
void Pointers(const nlohmann::json& j, const nlohmann::json::json_pointer& at,
              std::vector<nlohmann::json::json_pointer>& out) {
    out.push_back(at);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            Pointers(it.value(), at / it.key(), out);
    else if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
            Pointers(j[i], at / i, out);
}

// The document with one value (or the whole of it) replaced, or cut short.
std::string Damage(const nlohmann::json& good, std::mt19937& rng) {
    std::string text = good.dump();
    if (rng() % 5 == 0) return text.substr(0, rng() % text.size());
    std::vector<nlohmann::json::json_pointer> at;
    Pointers(good, nlohmann::json::json_pointer(), at);
    nlohmann::json copy = good;
    const std::string mark = "@@hostile@@";
    copy[at[rng() % at.size()]] = mark;
    text = copy.dump();
    text.replace(text.find("\"" + mark + "\""), mark.size() + 2, HOSTILE[rng() % std::size(HOSTILE)]);
    return text;
}

class SettingsFuzz : public ::testing::Test {
  protected:
    void SetUp() override {
        _assets = Application::assetsPath();
        fs::create_directories(dir.Path() / "Resources");
        SceneManager::UnloadAll();
        RegisterRenderTypes();
        RegisterAnimTypes();
    }
    void TearDown() override {
        Application::SetAssetsPath(_assets);
        Resources::ClearCache();
        SceneManager::UnloadAll();
    }
    nlohmann::json Shipped(const std::string& resourcePath) {
        nlohmann::json j;
        std::string error;
        EXPECT_TRUE(Resources::ParseJsonFile(Resources::FileFor(resourcePath), j, error)) << error;
        return j;
    }
    // Writes each damaged copy as Fuzz.json in a temp asset folder and hands back whether it was read.
    template <class T>
    void Rounds(const nlohmann::json& good, int rounds, const std::function<void(T&)>& use) {
        Application::SetAssetsPath(dir.Path().string());
        std::mt19937 rng(20261224);
        int read = 0, refused = 0;
        for (int round = 0; round < rounds; ++round) {
            std::string text = Damage(good, rng);
            std::ofstream(dir.Path() / "Resources" / "Fuzz.json", std::ios::trunc) << text;
            Resources::ClearCache();
            LogCapture capture;
            auto record = Resources::Load<T>("Fuzz");
            if (record) {
                ++read;
                use(*record);
                continue;
            }
            ++refused;
            auto errors = capture.AtLeast(LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u) << text << "\n" << capture.Joined();
            EXPECT_NE(errors[0].message.find("Fuzz.json"), std::string::npos) << errors[0].message;
        }
        EXPECT_GT(read, rounds / 10) << "the damage should leave many documents readable";
        EXPECT_GT(refused, rounds / 10);
    }
    TempFolder dir;

  private:
    std::string _assets;
};

} // namespace

TEST_F(SettingsFuzz, DamagedControllersAreRefusedOrRunOrSayWhyNot) {
    nlohmann::json good = Shipped("Anim/Walker");
    GameObject* figure = Resources::Instantiate("Prefab/Sample/Walker");
    ASSERT_NE(figure, nullptr) << Resources::LastError();
    auto* animator = figure->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    Rounds<AnimatorController>(good, 1500, [&](AnimatorController& c) {
        LogCapture capture;
        if (animator->SetController(std::make_shared<AnimatorController>(c), "Fuzz.json")) {
            animator->SetBool("Walking", true);
            for (int i = 0; i < 5; ++i)
                animator->Step(0.1f);
            return;
        }
        auto errors = capture.AtLeast(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << capture.Joined();
        EXPECT_NE(errors[0].message.find("Fuzz.json"), std::string::npos) << errors[0].message;
    });
}

TEST_F(SettingsFuzz, DamagedVideoListsAreRefusedOrRead) {
    nlohmann::json good = Shipped("VideoList");
    Rounds<List>(good, 1500, [](List& l) { EXPECT_LE(l.list.size(), 3u); });
}
