#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/phone_book_image.h"
#include "testing/process_state.h"
#include "web/posted_form.h"

namespace {

void FactoryImage() {
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
    SyncPhoneBookCopies(0);
}

std::string SpeedDialRow(int n) {
    char row[256];
    std::snprintf(row, sizeof row,
                  "m070_%04dn1=03%08d&m070_%04dn2=NAME%04d&m070_%04dn3=READ%04d&m070_%04dn4=1&"
                  "m070_%04dn5=01&m070_%04dn6=0",
                  n, n, n, n, n, n, n, n, n);
    return row;
}

// The speed-dial page's post of one block of 50 entries with the duplicate
// check on: 50 staged rows, then the block stored again with its duplicate
// search over the working copy.
void BM_PostedSpeedDialBlock(benchmark::State& state) {
    FactoryImage();
    std::string body;
    for (int n = 100; n < 150; ++n) {
        if (!body.empty()) body += '&';
        body += SpeedDialRow(n);
    }
    for (auto _ : state) benchmark::DoNotOptimize(ApplyPostedForm(body.c_str()));
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_PostedSpeedDialBlock)->Unit(benchmark::kMillisecond);

// A body of many groups of every kind, up to 2 MB (about the most a request
// may carry): set commands with their passed-over members, directory rows,
// key groups and speed-dial rows stored straight into the phone book. The
// time must grow with the body's length, not faster.
void BM_PostedLargeBody(benchmark::State& state) {
    FactoryImage();
    g_duplicateCheck = 0;
    std::string body;
    for (int i = 0; body.size() < static_cast<size_t>(state.range(0)); ++i) {
        char chunk[512];
        const int position = 101 + i % 56;
        std::snprintf(chunk, sizeof chunk,
                      "h009_%dsn1=12&h009_%dsn2=1&h009_%dsn3=2&h009_%dsn4=3&h001_1=10%d&"
                      "m072_%dn1=%d&m072_%dn2=ROOM%d&m072_%dn3=RM&i92_101_%02dn1=L&i92_101_%02dn2=F&"
                      "i92_101_%02dn3=101&w001=1&",
                      position, position, position, position, i % 10, position, position, position, i % 10, position,
                      1 + i % 36, 1 + i % 36, 1 + i % 36);
        body += chunk;
        body += SpeedDialRow(i % 10000) + "&";
    }
    for (auto _ : state) benchmark::DoNotOptimize(ApplyPostedForm(body.c_str()));
    state.counters["bytes"] = static_cast<double>(body.size());
    g_duplicateCheck = 1;
}
BENCHMARK(BM_PostedLargeBody)->Arg(500000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace
