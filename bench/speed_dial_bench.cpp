// Staging a whole posted speed-dial list, the duplicate search answered from
// its index beside the same work with the literal scan of every working slot.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system_image.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/sjis.h"
#include "testing/process_state.h"

namespace {

// Sample texts, in CP932 as the phone book holds them.
const std::string READING = Utf8ToCp932("ﾃｽﾄ");
const std::string NAME_PREFIX = Utf8ToCp932("番号");

// Row n of a posted list of 10,000: entries 9000-9999 repeat the numbers of
// 0-999 with the same usage, so the list holds 1,000 duplicate pairs.
SpeedDialRecord PostedRow(int n, const char* prefix) {
    SpeedDialRecord r;
    std::snprintf(r.Number(), SD_NUMBER_SIZE, "%s%08d", prefix, n % 9000);
    std::snprintf(r.Reading(), SD_READING_SIZE, "%s", READING.c_str());
    std::snprintf(r.Name(), SD_NAME_SIZE, "%s%04d", NAME_PREFIX.c_str(), n);
    r.Usage()[0] = '1';
    std::memcpy(r.Group(), "01", 2);
    return r;
}

// An empty phone book, or a full one (another list of 10,000) copied into
// the working and staging copies as the editor starts.
void PreparePhoneBook(bool full) {
    ZeroSystemDataImage();
    g_speedDialMemoryMode[0] = 1;
    ResetProcessState();
    if (!full) return;
    for (int n = 0; n < 10000; ++n) {
        SpeedDialRecord r = PostedRow(n, "06");
        StoreSpeedDialEntry(static_cast<uint16_t>(n), r);
    }
    SyncPhoneBookCopies(0);
}

// One post of every speed-dial page: all 200 blocks of 50 staged, each
// completed block stored again with the duplicate search.
void StageAllBlocks() {
    g_duplicateCount = 0;
    for (int n = 0; n < 10000; ++n) {
        SpeedDialRecord r = PostedRow(n, "03");
        StageSpeedDialEntry(static_cast<uint16_t>(n), r);
    }
}

// Arguments: 0 empty / 1 full working copy; 0 indexed / 1 literal scan.
void BM_StageAllBlocks(benchmark::State& state) {
    const bool full = state.range(0) == 1;
    const SpeedDialLookup lookup = state.range(1) == 1 ? SpeedDialLookup::LiteralScan : SpeedDialLookup::Indexed;
    for (auto _ : state) {
        state.PauseTiming();
        PreparePhoneBook(full);
        SetSpeedDialLookup(lookup);
        state.ResumeTiming();
        StageAllBlocks();
        benchmark::DoNotOptimize(g_duplicateCount);
    }
    state.counters["duplicates"] = g_duplicateCount;
    state.counters["goal_ms"] = 100;
    state.SetLabel(std::string(full ? "full" : "empty") + " working copy, " +
                   (lookup == SpeedDialLookup::Indexed ? "indexed search" : "literal scan (yardstick)"));
    SetSpeedDialLookup(SpeedDialLookup::Indexed);
}
BENCHMARK(BM_StageAllBlocks)->ArgsProduct({{0, 1}, {0}})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StageAllBlocks)->ArgsProduct({{0, 1}, {1}})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
