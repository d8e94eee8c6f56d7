// Feeds every seed and every input that once crashed a loader back through the harnesses' entry points.
#include "tests/fuzz/FuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    return files;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::Target> {};

} // namespace

namespace fuzz {
void PrintTo(const Target& t, std::ostream* os) {
    *os << t.name;
}
} // namespace fuzz

namespace {

TEST_P(FuzzReplay, SeedsAndOnceCrashingInputsLoadWithoutACrash) {
    const fuzz::Target& target = GetParam();
    const fs::path root = KERNELWORKS_FUZZ_DIR;
    std::vector<fs::path> inputs = FilesUnder(root / "regressions" / target.name);
    for (const auto& f : FilesUnder(root / "seeds" / target.name))
        inputs.push_back(f);
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << target.name;
    for (const auto& file : inputs) {
        SCOPED_TRACE(file.string());
        // A crash ends the test binary; an escaped exception fails here with the file named.
        EXPECT_NO_THROW(target.run(Bytes(file)));
    }
}

INSTANTIATE_TEST_SUITE_P(Loaders, FuzzReplay, ::testing::ValuesIn(fuzz::TARGETS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
