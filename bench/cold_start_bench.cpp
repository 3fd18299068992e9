// The cold start beside a memset of the same image bytes, each on pages the
// process has not touched yet (as at its start) and on warm pages.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "engine/cold_start.h"
#include "engine/system_image.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

uint8_t* ImageBytes() { return reinterpret_cast<uint8_t*>(&g_image); }

// The image zeroed with its whole pages given back to the system, so that
// each is mapped afresh, zero-filled, at its first write, as at process
// start; the parts of the first and last page that other data share are
// zeroed in place.
void UntouchImage() {
    ImageGuardsLifted lifted;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(ImageBytes());
    const uintptr_t end = begin + sizeof g_image;
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = end & ~(page - 1);
    if (first >= last) {
        std::memset(ImageBytes(), 0, sizeof g_image);
        return;
    }
    std::memset(ImageBytes(), 0, first - begin);
    std::memset(reinterpret_cast<void*>(last), 0, end - last);
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// Argument 1: untouched pages; 0: warm pages (the image as the last cold
// start left it). The figure is the cold start; memset_ms is a memset of the
// image bytes on pages in the same state.
void BM_ColdStartBesideMemset(benchmark::State& state) {
    const bool untouched = state.range(0) == 1;
    double memsetMs = 0;
    ColdStartImage();
    for (auto _ : state) {
        if (untouched) UntouchImage();
        Clock::time_point start = Clock::now();
        ColdStartImage();
        benchmark::ClobberMemory();
        state.SetIterationTime(MsSince(start) / 1000);

        if (untouched) UntouchImage();
        {
            ImageGuardsLifted lifted;
            start = Clock::now();
            std::memset(ImageBytes(), 0, sizeof g_image);
            benchmark::ClobberMemory();
            memsetMs += MsSince(start);
        }
        ColdStartImage();
    }
    state.counters["memset_ms"] = benchmark::Counter(memsetMs, benchmark::Counter::kAvgIterations);
    state.counters["image_bytes"] = static_cast<double>(sizeof g_image);
    state.SetLabel(untouched ? "untouched pages" : "warm pages");
}
BENCHMARK(BM_ColdStartBesideMemset)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
