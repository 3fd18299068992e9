#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "testing/process_state.h"
#include "web/form_requests.h"
#include "web/page_data.h"
#include "web/page_field_map.h"

namespace {

// The buffer and the limit with which the web editor's worker asks.
constexpr size_t BUFFER_SIZE = 1024000;
constexpr size_t LIMIT = 12000;

void FactoryImage() {
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
    ClearCallHistory();
}

void RunScript(benchmark::State& state, const char* key, const char* query) {
    std::vector<char> out(BUFFER_SIZE);
    for (auto _ : state) {
        int result = BuildPageValues(key, out.data(), LIMIT, query);
        if (result < 0) state.SkipWithError("the script failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(std::strlen(out.data()));
}

// A speed-dial block of 50 filled entries: 50 record reads for 300 values.
void BM_SpeedDialBlockScript(benchmark::State& state) {
    FactoryImage();
    for (int n = 100; n < 150; ++n) {
        SpeedDialRecord r;
        std::snprintf(r.Number(), SD_NUMBER_SIZE, "03%08d", n);
        std::snprintf(r.Name(), SD_NAME_SIZE, "NAME%04d", n);
        std::snprintf(r.Reading(), SD_READING_SIZE, "READ%04d", n);
        r.Usage()[0] = '1';
        StoreSpeedDialEntry(static_cast<uint16_t>(n), r);
    }
    SyncPhoneBookCopies(0);
    RunScript(state, "16_1.js", "3");
}
BENCHMARK(BM_SpeedDialBlockScript)->Unit(benchmark::kMicrosecond);

// A call-history block of 50 records: 50 record reads for 750 values.
void BM_CallHistoryBlockScript(benchmark::State& state) {
    FactoryImage();
    for (int i = 0; i < 50; ++i) {
        CallHistoryRecord r;
        r.SetItemNumber(static_cast<uint16_t>(i + 1));
        r.SetText(CallHistoryField::Date, "2026/12/15");
        r.SetText(CallHistoryField::CallTime, "10:20:30");
        r.SetText(CallHistoryField::CallerExtension, "101");
        r.SetText(CallHistoryField::CallerName, "CALLER");
        r.SetAnswered(i % 2 == 0);
        StoreCallHistoryRecord(static_cast<uint16_t>(i), r);
    }
    RunScript(state, "24_1.js", "1");
}
BENCHMARK(BM_CallHistoryBlockScript)->Unit(benchmark::kMicrosecond);

// The settings list (pages 1-15 and 17) that makes the most names, each
// paged list counted by its first block.
std::string LargestSettingsList(std::string& query) {
    std::string best;
    size_t most = 0;
    for (int page = 1; page <= 17; ++page) {
        if (page == 16) continue;
        for (int l = 1; l <= PageListCount(page); ++l) {
            size_t names = 0;
            for (const FieldTemplate& t : PageList(page, l)->templates) {
                if (t.paramCount == 0) {
                    ++names;
                    continue;
                }
                for (int s = 0; s < t.setCount; ++s) {
                    size_t product = 1;
                    for (int k = 0; k < t.paramCount; ++k) {
                        const FieldRange& r = t.ranges[static_cast<size_t>(s * t.paramCount + k)];
                        product *= static_cast<size_t>(r.hi - r.lo + 1);
                    }
                    names += product;
                }
            }
            if (names > most) {
                most = names;
                best = std::to_string(page);
                best += '_';
                best += std::to_string(l);
                best += ".js";
                query.assign(PageList(page, l)->templates.front().IsPaged() ? 1 : 0, '1');
            }
        }
    }
    return best;
}

void BM_LargestSettingsListScript(benchmark::State& state) {
    FactoryImage();
    std::string query;
    const std::string key = LargestSettingsList(query);
    state.SetLabel(key);
    RunScript(state, key.c_str(), query.empty() ? nullptr : query.c_str());
}
BENCHMARK(BM_LargestSettingsListScript)->Unit(benchmark::kMicrosecond);

// The worker's whole request for that script: the editing copies refreshed
// (nothing was posted or loaded since the last refresh), then the script.
// Argument 0 copies the written parts only, 1 the whole area twice, as the
// yardstick.
void BM_LargestSettingsListRequest(benchmark::State& state) {
    FactoryImage();
    SetPhoneBookCopying(state.range(0) == 0 ? PhoneBookCopying::Tracked : PhoneBookCopying::Literal);
    std::string query;
    const std::string key = LargestSettingsList(query);
    state.SetLabel(key + (state.range(0) == 0 ? " tracked copies" : " whole copies"));
    std::vector<char> out(BUFFER_SIZE);
    int posted = 0;
    for (auto _ : state) {
        PreparePageDataCopies(posted);
        if (BuildPageValues(key.c_str(), out.data(), LIMIT, query.empty() ? nullptr : query.c_str()) < 0)
            state.SkipWithError("the script failed");
        benchmark::DoNotOptimize(out.data());
    }
    SetPhoneBookCopying(PhoneBookCopying::Tracked);
}
BENCHMARK(BM_LargestSettingsListRequest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
