// Whole transfers against the simulated main unit on 127.0.0.1, with every
// pause of the link slept at a small scale: the figure to read is the tool's
// own time (wall time less the sum of the pauses), beside that sum.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "testing/process_state.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/temp_folder.h"

namespace {

// Every pause of the product, slept to its deadline at 1/1000 of its length.
constexpr double PAUSE_SCALE = 0.001;

// Shortens the link's pauses and adds up their scaled lengths, so that BM_Transfer can take them
// off the wall time. The totals are atomic: pauses from several threads may be added without
// losing one.
class ScaledPauses : public ITimeSeam {
public:
    void Sleep(uint32_t milliseconds) override {
        // Milliseconds to scaled nanoseconds: a pause of 1,500 ms becomes 1,500,000 ns, or 1.5 ms.
        const auto length = std::chrono::nanoseconds(int64_t(milliseconds * 1e6 * PAUSE_SCALE));
        // Counts the length asked for, not the time slept; what a sleep overruns therefore shows
        // up as the tool's own time.
        m_paused += uint64_t(length.count());
        m_count += 1;
        SleepToDeadline(length);
    }
    void PumpMessages() override {}
    double PausedMs() const { return double(m_paused.load()) / 1e6; }
    int Count() const { return m_count.load(); }
    void Clear() {
        m_paused = 0;
        m_count = 0;
    }

private:
    std::atomic<uint64_t> m_paused{0};
    std::atomic<int> m_count{0};
};

// The rows go in as they are, unescaped and unconverted, so the caller must pass them in the
// Shift_JIS that the header declares.
std::string Document(const std::string& element, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<" + element + ">\n" + rows + "</" + element +
           ">\r\n</root>\r\n";
}

// The unit's documents, full: 10,000 speed-dial rows, an extension row for
// every position, 3,000 call-history rows.
void AddDocuments(SimulatedUnitConfig& config) {
    const std::string reading = Utf8ToCp932("ﾀﾅｶ");
    const std::string name = Utf8ToCp932("田中商店");
    std::string rows;
    char line[128];
    for (int n = 0; n < 10000; ++n) {
        std::snprintf(line, sizeof line, "%04d,03%08d,%s,%s,1,01,0,\n\n", n, n, reading.c_str(), name.c_str());
        rows += line;
    }
    config.documents["sys-tan.txt"] = Document("systan", rows);
    rows.clear();
    // Three runs of 48 consecutive numbers, 101-148, 201-248 and 301-348, make 144 rows.
    for (int e : {101, 201, 301}) {
        for (int i = 0; i < 48; ++i) {
            std::snprintf(line, sizeof line, "%d,%d,%s,%s,\n\n", e + i, e + i, name.c_str(), reading.c_str());
            rows += line;
        }
    }
    config.documents["naisen.txt"] = Document("naisen", rows);
    rows.clear();
    for (int i = 1; i <= 3000; ++i) {
        std::snprintf(line, sizeof line, "%d,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0,\n\n", i);
        rows += line;
    }
    config.documents["naityaklog.txt"] = Document("naityaklog", rows);
}

// The upload block files of a full phone book, cut as the write cuts them.
void WriteBlockFiles(CUnitLink& link) {
    // The image and the process state are global, so both are reset before the entries are stored;
    // the exports below must come after the loop that fills the list.
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
    for (int n = 0; n < 10000; ++n) {
        SpeedDialRecord r;
        std::snprintf(r.Number(), SD_NUMBER_SIZE, "03%08d", n);
        std::snprintf(r.Name(), SD_NAME_SIZE, "name %04d", n);
        r.Usage()[0] = '1';
        StoreSpeedDialEntry(uint16_t(n), r);
    }
    link.ExportUploadFile(DATA_FILE_SPEED_DIAL);
    link.ExportUploadFile(DATA_FILE_EXTENSIONS);
    for (int& flag : g_writeBlockFlags) flag = 1;
}

// The values serve as benchmark arguments and as indexes into kLabels, so a change of order here
// must be made there too.
enum Transfer { READ_PHONE_BOOK, READ_CALL_HISTORY, WRITE_PHONE_BOOK };

// Each iteration runs one transfer against a new simulated unit. The reported own_ms comes from
// the clock readings right around the link call, so starting the unit and waiting for it stay out
// of that figure.
void BM_Transfer(benchmark::State& state) {
    const Transfer transfer = Transfer(state.range(0));
    TempFolder folder;
    // Declared before the scoped object that takes its address, and so destroyed after it; the
    // message box below follows the same order.
    ScaledPauses pauses;
    ScopedTimeSeam usePauses{&pauses};
    FakeMessageBox boxes;
    ScopedMessageBox useBoxes{&boxes};
    CUnitLink link{NO_WINDOW};
    link.SetWorkingFolder(folder.Path().c_str());
    // By socket convention port 0 lets the system pick a free port, which is why the unit asks for
    // the real one through connectBackPort.
    link.SetListenPort(0);
    if (transfer == WRITE_PHONE_BOOK) WriteBlockFiles(link);

    SimulatedUnitConfig config;
    // Reads the port when the unit calls it, not here. It holds a reference to link, which is
    // declared earlier and so outlives config and the units.
    config.connectBackPort = [&link] { return link.ListenPortInUse(); };
    config.clock = [] { return uint64_t(0); };
    AddDocuments(config);

    double ownMs = 0, pausedMs = 0;
    int pauseCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<SimulatedUnit>(config);
        const int port = unit->Start();
        link.SetHost("127.0.0.1", port);
        link.SetPassword("1234");  // every transfer wipes it when it ends
        // Clears the totals before the transfer, so that they cover this iteration alone.
        pauses.Clear();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const int result = transfer == READ_PHONE_BOOK     ? link.ReadPhoneBook()
                           : transfer == READ_CALL_HISTORY ? link.ReadCallHistory()
                                                           : link.WritePhoneBook();
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        // Waits for the unit to finish before its Problem() is read.
        const bool finished = unit->Wait();
        // A message box counts as a failure even when the result is 0; its text goes into the
        // error.
        if (result != 0 || !finished || !unit->Problem().empty() || boxes.CallCount() != 0) {
            std::string why = "the transfer failed (" + std::to_string(result) + "): " + unit->Problem();
            for (const auto& call : boxes.Calls()) why += " [" + Cp932ToUtf8(call.text) + "]";
            state.SkipWithError(why.c_str());
            // SkipWithError does not leave the loop by itself. The break also keeps the failed
            // transfer out of the sums.
            break;
        }
        // A transfer of 40 ms with 30 ms of scaled pauses adds 10 ms here.
        ownMs += wallMs - pauses.PausedMs();
        pausedMs += pauses.PausedMs();
        // Overwritten each time, so the counter shows the last transfer's pauses, while the two
        // sums are divided by the iterations.
        pauseCount = pauses.Count();
        state.ResumeTiming();
    }
    state.counters["own_ms"] = benchmark::Counter(ownMs, benchmark::Counter::kAvgIterations);
    state.counters["pauses_ms"] = benchmark::Counter(pausedMs, benchmark::Counter::kAvgIterations);
    state.counters["pauses"] = pauseCount;
    state.counters["goal_own_ms"] = 50;
    static const char* const kLabels[] = {"phone-book read", "call-history read", "write of all 21 blocks"};
    state.SetLabel(kLabels[transfer]);
}
// The fixed count makes each argument run exactly three transfers, instead of letting the library
// choose how many.
BENCHMARK(BM_Transfer)
    ->Arg(READ_PHONE_BOOK)
    ->Arg(READ_CALL_HISTORY)
    ->Arg(WRITE_PHONE_BOOK)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
