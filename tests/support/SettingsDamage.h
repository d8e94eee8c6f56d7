#pragma once
// Shipped settings documents with one value replaced by something hostile, or cut short, written as
// Fuzz.json in a temporary asset folder: each copy must be either read or refused with one error naming
// its file. What was read is handed to the test to use.
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kw::test {

inline const char* const HOSTILE_VALUES[] = {"1e400",   "-1e400",
                                             "-1",      "0",
                                             "1e38",    "3.5",
                                             "null",    "true",
                                             "\"\"",    "\"x\"",
                                             "[]",      "{}",
                                             "[1e400]", "{\"comment\": 1}",
                                             "-0",      "18446744073709551616"};

// Every value of a document, by its JSON pointer.
inline void ValuePointers(const nlohmann::json& j, const nlohmann::json::json_pointer& at,
                          std::vector<nlohmann::json::json_pointer>& out) {
    out.push_back(at);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            ValuePointers(it.value(), at / it.key(), out);
    else if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
            ValuePointers(j[i], at / i, out);
}

// The document with one value (or the whole of it) replaced, or cut short.
inline std::string Damage(const nlohmann::json& good, std::mt19937& rng) {
    std::string text = good.dump();
    if (rng() % 5 == 0) return text.substr(0, rng() % text.size());
    std::vector<nlohmann::json::json_pointer> at;
    ValuePointers(good, nlohmann::json::json_pointer(), at);
    nlohmann::json copy = good;
    const std::string mark = "@@hostile@@";
    copy[at[rng() % at.size()]] = mark;
    text = copy.dump();
    text.replace(text.find("\"" + mark + "\""), mark.size() + 2,
                 HOSTILE_VALUES[rng() % std::size(HOSTILE_VALUES)]);
    return text;
}

// The shipped document at resourcePath, parsed.
inline nlohmann::json ShippedDocument(const std::string& resourcePath) {
    nlohmann::json j;
    std::string error;
    EXPECT_TRUE(Resources::ParseJsonFile(Resources::FileFor(resourcePath), j, error)) << error;
    return j;
}

// Rounds of damaged copies of good under folder/Resources/Fuzz.json, with folder as the asset folder.
template <class T>
void DamagedRounds(const std::filesystem::path& folder, const nlohmann::json& good, int rounds,
                   const std::function<void(std::shared_ptr<T>)>& use) {
    std::filesystem::create_directories(folder / "Resources");
    Application::SetAssetsPath(folder.string());
    std::mt19937 rng(20261224);
    int read = 0, refused = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string text = Damage(good, rng);
        std::ofstream(folder / "Resources" / "Fuzz.json", std::ios::trunc) << text;
        Resources::ClearCache();
        LogCapture capture;
        auto record = Resources::Load<T>("Fuzz");
        if (record) {
            ++read;
            use(record);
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

} // namespace kw::test
