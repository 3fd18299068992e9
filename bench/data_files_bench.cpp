// Export plus import of a full 10,000-entry speed-dial list, beside a plain
// write and read of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/sjis.h"
#include "testing/process_state.h"
#include "tests/support/temp_folder.h"

namespace {

// Every speed-dial entry filled; every tenth names an extension.
void FillSpeedDialList() {
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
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
        if (n % 10 == 0)
            std::snprintf(r.Usage(), SD_USAGE_SIZE, "%03d", 101 + n / 10 % 60);
        else
            std::strcpy(r.Usage(), "1");
        std::snprintf(text, sizeof text, "%02d", 1 + n % 15);
        std::strcpy(r.Group(), text);
        r.LineGroup() = uint8_t(n % 7);
        StoreSpeedDialEntry(uint16_t(n), r);
    }
}

// The same bytes written to a file and read back, without the record layer.
double PlainWriteReadMs(const std::string& path, const std::vector<char>& bytes) {
    const auto start = std::chrono::steady_clock::now();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(back.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ExportImportSpeedDialFile(benchmark::State& state) {
    TempFolder folder;
    FillSpeedDialList();
    SetDataFileLocation(folder.Path() + "/", "sys-tan.txt");
    int rows = 0;
    for (auto _ : state) {
        if (ExportDataFile(DATA_FILE_SPEED_DIAL) != 0) state.SkipWithError("the export failed");
        if (ImportDataFile(DATA_FILE_SPEED_DIAL, &rows) != 0) state.SkipWithError("the import failed");
    }
    std::ifstream in(folder.Path() + "/sys-tan.txt", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double plain = 0;
    for (int i = 0; i < 5; ++i) plain += PlainWriteReadMs(folder.Path() + "/plain.txt", bytes) / 5;
    state.counters["rows"] = rows;
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["plain_write_read_ms"] = plain;
    state.counters["goal_ms"] = 10;
}
BENCHMARK(BM_ExportImportSpeedDialFile)->Unit(benchmark::kMillisecond);

}  // namespace
