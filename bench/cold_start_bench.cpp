#include <benchmark/benchmark.h>

#include "engine/cold_start.h"
#include "engine/system_image.h"

namespace {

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

}  // namespace
