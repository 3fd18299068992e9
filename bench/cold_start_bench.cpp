#include <benchmark/benchmark.h>

#include "engine/cold_start.h"
#include "engine/executor.h"
#include "engine/system_image.h"

namespace {

void FreshImage() {
    ZeroSystemDataImage();
    ColdStartImage();
}

// The whole cold start: input state, terminal lines, the block-wise clear
// (the phone book included), the factory defaults and the directory numbers.
void BM_ColdStartImage(benchmark::State& state) {
    ZeroSystemDataImage();
    for (auto _ : state) {
        ColdStartImage();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ColdStartImage)->Unit(benchmark::kMillisecond);

// A page read: the show of a four-digit command with five values.
void BM_ExecuteShow(benchmark::State& state) {
    FreshImage();
    for (auto _ : state) benchmark::DoNotOptimize(ExecuteCommandText(249, "*9241#"));
}
BENCHMARK(BM_ExecuteShow);

// A posted form field: the set of a three-digit command, parse, store and
// read-back included.
void BM_ExecuteSet(benchmark::State& state) {
    FreshImage();
    for (auto _ : state) benchmark::DoNotOptimize(ExecuteCommandText(1, "*332030710#"));
}
BENCHMARK(BM_ExecuteSet);

}  // namespace
