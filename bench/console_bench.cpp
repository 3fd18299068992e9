#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/command_descriptors.h"
#include "engine/console.h"
#include "engine/system_image.h"

namespace {

// The lookup runs several times for every key of an entry.
void BM_LookupCommandDescriptor(benchmark::State& state) {
    TerminalLine line{};
    std::memcpy(line.text, "9450=", 5);
    for (auto _ : state) benchmark::DoNotOptimize(LookupCommandDescriptor(line));
}
BENCHMARK(BM_LookupCommandDescriptor);

void BM_LookupCommandDescriptorText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LookupCommandDescriptorText("9219"));
}
BENCHMARK(BM_LookupCommandDescriptorText);

// One whole entry typed key by key: number, address, data, "#".
void BM_TypeEntry(benchmark::State& state) {
    ZeroSystemDataImage();
    const char keys[] = "*08212345#";
    for (auto _ : state) {
        for (const char* k = keys; *k; ++k) {
            SetActiveTerminal(1);
            SetKeyCode(static_cast<uint8_t>(*k));
            DispatchConsoleKey();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TypeEntry);

}  // namespace
