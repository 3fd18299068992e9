// Export and import of a full 10,000-entry speed-dial list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/sjis.h"

namespace {

// A folder of its own for the benchmark's files.
std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pbx-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path().string();
    return pattern;
}

// Every speed-dial entry filled.
void FillSpeedDialList() {
    ZeroSystemDataImage();
    ColdStartImage();
    SpeedDialRecord r;
    char text[32];
    const std::string reading = Utf8ToCp932("ﾖﾐｶﾞﾅ");
    for (int n = 0; n < 10000; ++n) {
        r.Clear();
        std::snprintf(text, sizeof text, "03%08d", n);
        std::strcpy(r.Number(), text);
        std::snprintf(text, sizeof text, "name %04d", n);
        std::strcpy(r.Name(), text);
        std::strcpy(r.Reading(), reading.c_str());
        std::strcpy(r.Usage(), "1");
        std::snprintf(text, sizeof text, "%02d", 1 + n % 15);
        std::strcpy(r.Group(), text);
        r.LineGroup() = uint8_t(n % 7);
        StoreSpeedDialEntry(uint16_t(n), r);
    }
}

void BM_ExportSpeedDialFile(benchmark::State& state) {
    const std::string folder = MakeFolder();
    FillSpeedDialList();
    SetDataFileLocation(folder + "/", "sys-tan.txt");
    for (auto _ : state) benchmark::DoNotOptimize(ExportDataFile(DATA_FILE_SPEED_DIAL));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportSpeedDialFile)->Unit(benchmark::kMillisecond);

void BM_ImportSpeedDialFile(benchmark::State& state) {
    const std::string folder = MakeFolder();
    FillSpeedDialList();
    SetDataFileLocation(folder + "/", "sys-tan.txt");
    ExportDataFile(DATA_FILE_SPEED_DIAL);
    int rows = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ImportDataFile(DATA_FILE_SPEED_DIAL, &rows));
    state.counters["rows"] = rows;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ImportSpeedDialFile)->Unit(benchmark::kMillisecond);

}  // namespace
