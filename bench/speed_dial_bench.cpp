#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system_image.h"
#include "link/process_state.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/sjis.h"

namespace {

// Sample texts, in CP932 as the phone book holds them.
const std::string READING = Utf8ToCp932("ﾃｽﾄ");
const std::string NAME_PREFIX = Utf8ToCp932("番号");

SpeedDialRecord PostedRow(int n) {
    SpeedDialRecord r;
    std::snprintf(r.Number(), SD_NUMBER_SIZE, "03%08d", n);
    std::snprintf(r.Reading(), SD_READING_SIZE, "%s", READING.c_str());
    std::snprintf(r.Name(), SD_NAME_SIZE, "%s%04d", NAME_PREFIX.c_str(), n);
    r.Usage()[0] = '1';
    std::memcpy(r.Group(), "01", 2);
    return r;
}

void ResetPhoneBook() {
    ZeroSystemDataImage();
    g_speedDialMemoryMode[0] = 1;
    ResetProcessState();
}

// A whole posted list: all 200 blocks of 50 staged, each completed block
// stored again with the duplicate search over the 10,000 working slots.
void BM_StageAllBlocks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResetPhoneBook();
        state.ResumeTiming();
        for (int n = 0; n < 10000; ++n) {
            SpeedDialRecord r = PostedRow(n);
            StageSpeedDialEntry(static_cast<uint16_t>(n), r);
        }
        benchmark::DoNotOptimize(g_duplicateCount);
    }
}
BENCHMARK(BM_StageAllBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

// One block of 50 staged into a working copy that already holds 10,000
// entries.
void BM_StageOneBlockIntoFullList(benchmark::State& state) {
    ResetPhoneBook();
    for (int n = 0; n < 10000; ++n) {
        SpeedDialRecord r = PostedRow(n);
        StoreSpeedDialEntry(static_cast<uint16_t>(n), r);
    }
    SyncPhoneBookCopies(0);
    for (auto _ : state) {
        for (int n = 5000; n < 5050; ++n) {
            SpeedDialRecord r = PostedRow(n);
            StageSpeedDialEntry(static_cast<uint16_t>(n), r);
        }
        benchmark::DoNotOptimize(g_duplicateCount);
    }
}
BENCHMARK(BM_StageOneBlockIntoFullList)->Unit(benchmark::kMillisecond);

}  // namespace
