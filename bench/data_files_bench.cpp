// Export plus import of a full 10,000-entry speed-dial list, beside its
// yardstick in the same run: a plain write and read of the same bytes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "phonebook/texts.h"
#include "phonebook/text_file.h"
#include "platform/sjis.h"
#include "testing/process_state.h"
#include "tests/support/temp_folder.h"

namespace {

// Names and readings as an office's phone book holds them: a company or a
// family name with a suffix (up to 20 bytes of Shift_JIS), the reading of
// its first part in half-width katakana.
struct NamePart {
    const char* name;
    const char* reading;
};
constexpr NamePart kFamilies[] = {
    {"佐藤", "ｻﾄｳ"},   {"鈴木", "ｽｽﾞｷ"},     {"高橋", "ﾀｶﾊｼ"}, {"田中", "ﾀﾅｶ"},   {"伊藤", "ｲﾄｳ"},
    {"渡辺", "ﾜﾀﾅﾍﾞ"}, {"山本", "ﾔﾏﾓﾄ"},     {"中村", "ﾅｶﾑﾗ"}, {"小林", "ｺﾊﾞﾔｼ"}, {"加藤", "ｶﾄｳ"},
    {"吉田", "ﾖｼﾀﾞ"},  {"山田", "ﾔﾏﾀﾞ"},     {"松本", "ﾏﾂﾓﾄ"}, {"井上", "ｲﾉｳｴ"},  {"木村", "ｷﾑﾗ"},
    {"東和", "ﾄｳﾜ"},   {"日本橋", "ﾆﾎﾝﾊﾞｼ"}, {"北星", "ﾎｸｾｲ"}, {"光電", "ｺｳﾃﾞﾝ"}, {"大和", "ﾔﾏﾄ"},
};
constexpr const char* kSuffixes[] = {"商事",       "工業株式会社", "様",     "運輸",   "設計事務所",
                                     "クリニック", "総務部",       "営業所", "ＡＢＣ", "携帯"};
constexpr const char* kAreaCodes[] = {"03", "06", "045", "052", "011", "092", "0120", "090", "080", "0466"};

// Every speed-dial entry filled: telephone numbers of 10 to 17 characters,
// some with the dial's "-", "P" or "#"; every tenth entry names an extension.
void FillSpeedDialList() {
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
    SpeedDialRecord r;
    for (int n = 0; n < 10000; ++n) {
        r.Clear();
        const NamePart& family = kFamilies[n % std::size(kFamilies)];
        const char* suffix = kSuffixes[n / std::size(kFamilies) % std::size(kSuffixes)];
        const std::string name = Utf8ToCp932(std::string(family.name) + suffix);
        const std::string reading = Utf8ToCp932(family.reading);
        std::memcpy(r.Name(), name.data(), std::min<size_t>(name.size(), SD_NAME_SIZE - 1));
        std::memcpy(r.Reading(), reading.data(), std::min<size_t>(reading.size(), SD_READING_SIZE - 1));

        const char* area = kAreaCodes[n % std::size(kAreaCodes)];
        const unsigned local = 12345678u + 7919u * unsigned(n);
        const char* pattern = n % 4 == 0   ? "%s-%04u-%04u"
                              : n % 4 == 1 ? "%s%04u%04u"
                              : n % 4 == 2 ? "%s-%04u-%04uP1#"
                                           : "%s%04u-%04u";
        std::snprintf(r.Number(), SD_NUMBER_SIZE, pattern, area, local / 10000 % 10000, local % 10000);

        if (n % 10 == 0)
            std::snprintf(r.Usage(), SD_USAGE_SIZE, "%03d", 101 + n / 10 % 60);
        else
            r.Usage()[0] = char('1' + n % 7);
        std::snprintf(r.Group(), SD_GROUP_SIZE, "%02d", 1 + n % 15);
        r.LineGroup() = uint8_t(n % 7);
        StoreSpeedDialEntry(uint16_t(n), r);
    }
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this thread, in ms: the work done here, the system
// calls included, whatever else the machine runs.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename Work>
Timing Time(Work work) {
    const double cpu = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    work();
    return {MsSince(start), ThreadCpuMs() - cpu};
}

// The yardstick: the same bytes through the same file class, written with
// one write and read back in reads of one 192-byte record each.
void PlainWriteAndRead(const std::string& path, const std::string& bytes, std::vector<uint8_t>& back) {
    {
        BinaryFile out;
        out.Create(path);
        out.Write(bytes.data(), bytes.size());
        out.Close();
    }
    BinaryFile in;
    in.OpenForReading(path);
    size_t at = 0;
    for (size_t got;
         at < back.size() && (got = in.Read(back.data() + at, std::min(DATA_RECORD_SIZE, back.size() - at))) != 0;)
        at += got;
    in.Close();
    benchmark::DoNotOptimize(back.data());
}

// Each iteration times the export and import of "sys-tan.txt", then the
// yardstick on the file just written. The ratios are those of the sums, in
// wall time and in processor time, and of the fastest of each.
void BM_ExportImportSpeedDialFile(benchmark::State& state) {
    TempFolder folder;
    FillSpeedDialList();
    SetDataFileLocation(folder.Path() + "/", "sys-tan.txt");
    const std::string filePath = folder.File("sys-tan.txt");
    const std::string plainPath = folder.File("plain.txt");
    std::string bytes;
    std::vector<uint8_t> back;
    FileReadReport report;
    Timing trip, plain, fastestTrip{1e9, 1e9}, fastestPlain{1e9, 1e9};
    for (auto _ : state) {
        const Timing t = Time([&] {
            if (ExportDataFile(DATA_FILE_SPEED_DIAL) != 0) state.SkipWithError("the export failed");
            if (ImportDataFile(DATA_FILE_SPEED_DIAL, &report) != 0) state.SkipWithError("the import failed");
        });
        state.PauseTiming();
        if (bytes.empty()) {
            ReadWholeFile(filePath, bytes);
            back.resize(bytes.size());
        }
        const Timing p = Time([&] { PlainWriteAndRead(plainPath, bytes, back); });
        trip.wallMs += t.wallMs;
        trip.cpuMs += t.cpuMs;
        plain.wallMs += p.wallMs;
        plain.cpuMs += p.cpuMs;
        fastestTrip = {std::min(fastestTrip.wallMs, t.wallMs), std::min(fastestTrip.cpuMs, t.cpuMs)};
        fastestPlain = {std::min(fastestPlain.wallMs, p.wallMs), std::min(fastestPlain.cpuMs, p.cpuMs)};
        state.ResumeTiming();
    }
    if (report.stored != 10000) state.SkipWithError("the import did not store every row");
    const double n = double(state.iterations());
    state.counters["rows"] = report.stored;
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["plain_ms"] = plain.wallMs / n;
    state.counters["plain_cpu_ms"] = plain.cpuMs / n;
    state.counters["ratio"] = trip.wallMs / plain.wallMs;
    state.counters["cpu_ratio"] = trip.cpuMs / plain.cpuMs;
    state.counters["fastest_ratio"] = fastestTrip.wallMs / fastestPlain.wallMs;
    state.counters["fastest_cpu_ratio"] = fastestTrip.cpuMs / fastestPlain.cpuMs;
    state.counters["goal_ratio"] = 3;
    state.counters["goal_ms"] = 10;
}
BENCHMARK(BM_ExportImportSpeedDialFile)->Unit(benchmark::kMillisecond);

// A speed-dial file far past the bytes that its import reads, as a file
// chosen by mistake may be: the full list's export followed by rows of the
// same shape up to 200 MB, made once and read from the page cache.
constexpr size_t FAR_PAST_FILE_BYTES = size_t{200} << 20;

void WriteFileFarPastItsLimit(const TempFolder& folder, const std::string& name) {
    FillSpeedDialList();
    SetDataFileLocation(folder.Path() + "/", name);
    ExportDataFile(DATA_FILE_SPEED_DIAL);
    const std::string text = Utf8ToCp932(",名前,ﾅﾏｴ,1,01,0\r\n");
    std::string rows;
    for (int n = 0; n < 10000; ++n) {
        char row[32];
        std::snprintf(row, sizeof row, "%04d,0312%06d", n, n);
        rows += row + text;
    }
    std::FILE* file = std::fopen(folder.File(name).c_str(), "ab");
    for (size_t written = rows.size(); written < FAR_PAST_FILE_BYTES; written += rows.size())
        std::fwrite(rows.data(), 1, rows.size(), file);
    std::fclose(file);
}

// Each iteration times the import of the file, the count of its rows past
// what is read included, and then its yardstick: the whole file read in
// reads of 64 KB through the same file class.
void BM_ImportFileFarPastItsLimit(benchmark::State& state) {
    TempFolder folder;
    WriteFileFarPastItsLimit(folder, "huge.csv");
    const std::string path = folder.File("huge.csv");
    std::vector<char> chunk(size_t{1} << 16);
    FileReadReport report;
    Timing import, plain;
    for (auto _ : state) {
        int result = 0;
        const Timing t = Time([&] { result = ImportDataFile(DATA_FILE_SPEED_DIAL, &report); });
        if (result != 0) {
            state.SkipWithError("the import failed");
            break;
        }
        state.PauseTiming();
        const Timing p = Time([&] {
            BinaryFile in;
            in.OpenForReading(path);
            while (in.Read(chunk.data(), chunk.size()) > 0) benchmark::DoNotOptimize(chunk.data());
        });
        import.wallMs += t.wallMs;
        import.cpuMs += t.cpuMs;
        plain.wallMs += p.wallMs;
        plain.cpuMs += p.cpuMs;
        state.ResumeTiming();
    }
    if (report.notStored < 4000000) state.SkipWithError("the rows past the limit were not counted");
    const double n = double(state.iterations());
    state.counters["file_mb"] = double(std::filesystem::file_size(path)) / double(1 << 20);
    state.counters["rows_not_read"] = report.notStored;
    state.counters["cpu_ms"] = import.cpuMs / n;
    state.counters["plain_ms"] = plain.wallMs / n;
    state.counters["plain_cpu_ms"] = plain.cpuMs / n;
    state.counters["ratio"] = import.wallMs / plain.wallMs;
}
BENCHMARK(BM_ImportFileFarPastItsLimit)->Unit(benchmark::kMillisecond);

// Rows with a quote before a comma and a later cell opened by a quote, as a
// name typed with an inch mark and a memo typed with a quote give them
// (`…,NAME 24",…,"memo`): each such row leaves a quoted cell open, and each
// next line goes on with it and leaves another one open. Beside them, in the
// same run, the same rows without the quotes: a plain file of the same size.
constexpr int QUOTED_SPEED_DIAL_ROWS = 40000;
constexpr int QUOTED_HISTORY_ROWS = 3000;

std::string SpeedDialRowsFile(bool quoted) {
    std::string text;
    const char* const format =
        quoted ? "%04d,0312%06d,NAME 24\",ﾅﾏｴ,1,01,0,\"memo\r\n" : "%04d,0312%06d,NAME 24 ,ﾅﾏｴ,1,01,0, memo\r\n";
    for (int n = 0; n < QUOTED_SPEED_DIAL_ROWS; ++n) {
        char row[96];
        std::snprintf(row, sizeof row, format, n % 10000, n);
        text += row;
    }
    return SPEED_DIAL_CSV_HEADER + Utf8ToCp932(text);
}

// History rows of about 1,500 bytes, with the quotes in their caller name
// and an added column.
std::string HistoryRowsFile(bool quoted) {
    std::string text(CALL_HISTORY_EXPORT_CSV_HEADER);
    const std::string memo(1400, 'm');
    for (int n = 1; n <= QUOTED_HISTORY_ROWS; ++n) {
        char row[160];
        std::snprintf(row, sizeof row,
                      quoted ? "%d,2026/11/08,09:13:17,09:13:20,201,NAME 24\",1,101,1,,102,1,09:20:00,00:06:40,01,07,\""
                             : "%d,2026/11/08,09:13:17,09:13:20,201,NAME 24 ,1,101,1,,102,1,09:20:00,00:06:40,01,07, ",
                      n);
        text += row + memo + "\r\n";
    }
    return Utf8ToCp932(text);
}

// A fresh image, and the quoted and the plain file of `make` in the folder.
void WriteQuotedAndPlain(const TempFolder& folder, std::string (*make)(bool)) {
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
    TempFolder::WriteBytes(folder.File("quoted.csv"), make(true));
    TempFolder::WriteBytes(folder.File("plain.csv"), make(false));
}

template <typename Import>
void TimeQuotedBesidePlain(benchmark::State& state, const std::string& quotedPath, const std::string& plainPath,
                           Import import) {
    Timing quoted, plain;
    for (auto _ : state) {
        const Timing q = Time([&] { import(quotedPath); });
        state.PauseTiming();
        const Timing p = Time([&] { import(plainPath); });
        quoted.wallMs += q.wallMs;
        quoted.cpuMs += q.cpuMs;
        plain.wallMs += p.wallMs;
        plain.cpuMs += p.cpuMs;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["file_bytes"] = double(std::filesystem::file_size(quotedPath));
    state.counters["cpu_ms"] = quoted.cpuMs / n;
    state.counters["plain_ms"] = plain.wallMs / n;
    state.counters["plain_cpu_ms"] = plain.cpuMs / n;
    state.counters["ratio"] = quoted.wallMs / plain.wallMs;
}

// Each iteration times the import of the quoted speed-dial rows, then of the
// plain ones.
void BM_ImportSpeedDialRowsWithStrayQuotes(benchmark::State& state) {
    TempFolder folder;
    WriteQuotedAndPlain(folder, SpeedDialRowsFile);
    TimeQuotedBesidePlain(state, folder.File("quoted.csv"), folder.File("plain.csv"), [&](const std::string& path) {
        FileReadReport report;
        SetDataFileLocation(folder.Path() + "/", std::filesystem::path(path).filename().string());
        if (ImportDataFile(DATA_FILE_SPEED_DIAL, &report) != 0) state.SkipWithError("the import failed");
    });
}
BENCHMARK(BM_ImportSpeedDialRowsWithStrayQuotes)->Unit(benchmark::kMillisecond);

// The same for the call-history import: the file's lines read and imported.
void BM_ImportHistoryRowsWithStrayQuotes(benchmark::State& state) {
    TempFolder folder;
    WriteQuotedAndPlain(folder, HistoryRowsFile);
    TimeQuotedBesidePlain(state, folder.File("quoted.csv"), folder.File("plain.csv"), [&](const std::string& path) {
        std::vector<std::string> lines;
        FileReadReport report;
        if (!ReadCallHistoryCsvLines(path, lines) || ImportCallHistoryCsvLines(lines, report) != 0)
            state.SkipWithError("the import failed");
    });
}
BENCHMARK(BM_ImportHistoryRowsWithStrayQuotes)->Unit(benchmark::kMillisecond);

}  // namespace
