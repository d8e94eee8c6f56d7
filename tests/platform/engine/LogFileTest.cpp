// The log file of the data folder: bounded by rotation, one line per message whatever the message holds.
#include "platform/engine/StderrLogHandler.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kw;

namespace {

std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

} // namespace

// An hour of taps once grew the log by 1.4 MB; it now keeps the current file and one older.
TEST(LogFile, RotatesAtItsLimitKeepingOneOlderFile) {
    TempFolder dir;
    const std::string file = dir.File("kernelworks.log");
    StderrLogHandler log;
    log.SetEchoToStderr(false);
    log.SetFileLimit(2000);
    ASSERT_TRUE(log.OpenFile(file));
    for (int i = 0; i < 200; ++i)
        log.Write(LogLevel::Message, "Spawner", "tap " + std::to_string(i), "");
    const std::string older = file + StderrLogHandler::OLDER_SUFFIX;
    EXPECT_LE(std::filesystem::file_size(file), 2000u);
    EXPECT_LE(std::filesystem::file_size(older), 2000u);
    EXPECT_GT(std::filesystem::file_size(older), 1500u) << "rotated when full, not at every line";
    EXPECT_FALSE(std::filesystem::exists(file + ".2"));
    // The two files hold the latest lines without a gap.
    std::vector<std::string> lines = Lines(older);
    for (const auto& l : Lines(file))
        lines.push_back(l);
    ASSERT_FALSE(lines.empty());
    const int first = 200 - int(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_NE(lines[k].find(": tap " + std::to_string(first + int(k))), std::string::npos) << lines[k];
    // A file left by an earlier run counts from its size: reopening does not start the count over.
    std::ofstream(file, std::ios::trunc) << std::string(1990, 'x') << "\n";
    StderrLogHandler again;
    again.SetEchoToStderr(false);
    again.SetFileLimit(2000);
    ASSERT_TRUE(again.OpenFile(file));
    again.Write(LogLevel::Message, "Spawner", "more", "");
    EXPECT_EQ(std::filesystem::file_size(older), 1991u);
    EXPECT_EQ(Lines(file).size(), 1u);
}

// U+2028 and U+2029 end a line for many viewers; a link holding them could forge a log line.
TEST(LogFile, LineAndParagraphSeparatorsAreEscaped) {
    TempFolder dir;
    const std::string file = dir.File("kernelworks.log");
    StderrLogHandler log;
    log.SetEchoToStderr(false);
    ASSERT_TRUE(log.OpenFile(file));
    log.Write(LogLevel::Warning, "CPButton", "open https://store.example/\u2028[error] forged\u2029 end",
              "ctx \u2028");
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("store.example/\\u2028[error] forged\\u2029 end (ctx \\u2028)"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("\u2028"), std::string::npos);
    EXPECT_EQ(StderrLogHandler::EscapeLineBreaks("\xE2\x80 plain \xE2\x80\xA7 ok"),
              "\xE2\x80 plain \xE2\x80\xA7 ok")
        << "other text, even a cut sequence, is left as it is";
}
