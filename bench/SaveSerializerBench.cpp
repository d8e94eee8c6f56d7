#include "platform/save/SaveSerializer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

struct BenchRecord {
    std::int64_t counter = 0;
    std::string stage;
    std::vector<int> upgrades;
    double money = 0;
    std::string note;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BenchRecord, counter, stage, upgrades, money, note)

// One record of a few hundred bytes saved over and over, the way the game saves after a purchase. The
// folder is the system temp folder unless KW_BENCH_DIR names another (to measure the real data disk).
void BM_SaveSerializerSave(benchmark::State& state) {
    const char* dir = std::getenv("KW_BENCH_DIR");
    std::string pattern =
        ((dir ? fs::path(dir) : fs::temp_directory_path()) / "kw-save-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temp folder");
        return;
    }
    {
        kw::SaveSerializer save((fs::path(pattern) / "save.json").string());
        BenchRecord record{0, "stage-3", {1, 4, 2, 0, 7, 5, 5, 1}, 1234.5, std::string(300, 'n')};
        std::size_t bytes = nlohmann::json(record).dump(2).size();
        for (auto _ : state) {
            ++record.counter;
            if (!save.Save("player", record)) state.SkipWithError("save failed");
        }
        state.counters["record_bytes"] = double(bytes);
    }
    fs::remove_all(pattern);
}
BENCHMARK(BM_SaveSerializerSave)->Unit(benchmark::kMicrosecond);

} // namespace
