#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/time_seam.h"
#include "testing/process_state.h"
#include "tests/support/http_exchange.h"
#include "tests/support/temp_folder.h"
#include "web/form_requests.h"
#include "web/http_server.h"
#include "web/http_worker.h"
#include "web/image_lock.h"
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

// ---- Every page key's script beside a static file of its size -----------------
//
// Both come from the same server on the factory image, through the same
// worker: each iteration is a pair of GET requests over new loopback
// connections with the session's cookie, as the browser sends them, one for
// the data script (with the query that the pages send: the first block of
// a paged list, extension 101 for a list that takes one) and one for a file
// of the page folder, common/size-N.js, of the script's N bytes, which the
// server sends with the same head (text/javascript) in the same blocks. The
// figure is the fastest script against the fastest file of PAIRS pairs,
// the two alternating in order; every pause of the server is skipped.

constexpr int PAIRS = 30;

class NoPauses : public ITimeSeam {
public:
    void Sleep(uint32_t) override {}
    void PumpMessages() override {}
};

// The ratio of each key measured in this run, for the summary.
std::map<std::string, double>& MeasuredRatios() {
    static std::map<std::string, double> ratios;
    return ratios;
}

// A served session on a page folder of its own.
class ServedFolder {
public:
    ServedFolder() {
        std::filesystem::create_directories(m_folder.File("common"));
        m_server.SetPort(0);
        m_server.SetDocumentRoot(m_folder.Path() + "/");
        m_server.SetIndexPage("hoshu.html");
        if (m_server.Start() == 1) m_session = OpenEditorSession(m_server.DrawLaunchUrl());
    }
    ~ServedFolder() {
        {
            std::lock_guard lock(ImageLock);
            m_server.Stop();
        }
        m_server.WaitForWorkers();
    }
    bool Serves() const { return !m_session.url.empty(); }
    const TempFolder& Folder() const { return m_folder; }
    // The body of a GET of the page below the session's address.
    std::string Get(const std::string& page) const { return ReplyBody(HttpGet(m_session, page)); }

private:
    NoPauses m_noPauses;
    ScopedTimeSeam m_pauses{&m_noPauses};
    TempFolder m_folder;
    CEasyHttpServer m_server;
    EditorSession m_session;
};

double Microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_PageDataScriptBesideFile(benchmark::State& state, const std::string& key, const std::string& query) {
    FactoryImage();
    ServedFolder served;
    if (!served.Serves()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const std::string scriptPage = "hoshu/" + key + (query.empty() ? "" : "?" + query);
    const std::string script = served.Get(scriptPage);
    if (script.empty()) {
        state.SkipWithError("no script: it does not fit in the worker's limit");
        return;
    }
    const std::string filePage = "common/size-" + std::to_string(script.size()) + ".js";
    TempFolder::WriteBytes(served.Folder().File(filePage), script);
    if (served.Get(filePage) != script) {
        state.SkipWithError("the file did not come back as written");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto fastestScript = Clock::duration::max();
    auto fastestFile = Clock::duration::max();
    bool scriptFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool isScript = (k == 0) == scriptFirst;
            const Clock::time_point start = Clock::now();
            const std::string body = served.Get(isScript ? scriptPage : filePage);
            const Clock::duration took = Clock::now() - start;
            if (body.size() != script.size()) state.SkipWithError("a reply came short");
            auto& fastest = isScript ? fastestScript : fastestFile;
            fastest = std::min(fastest, took);
        }
        scriptFirst = !scriptFirst;
    }
    const double ratio = Microseconds(fastestScript) / Microseconds(fastestFile);
    state.counters["bytes"] = static_cast<double>(script.size());
    state.counters["script_us"] = Microseconds(fastestScript);
    state.counters["file_us"] = Microseconds(fastestFile);
    state.counters["ratio"] = ratio;
    MeasuredRatios()[key] = ratio;
}

// The median and the largest ratio of the keys measured before it in this
// run, how many lie above 1.5, and the key of the largest.
void BM_PageDataScriptRatios(benchmark::State& state) {
    for (auto _ : state) {}
    std::vector<std::pair<double, std::string>> ratios;
    for (const auto& [key, ratio] : MeasuredRatios()) ratios.emplace_back(ratio, key);
    if (ratios.empty()) {
        state.SkipWithError("no key was measured");
        return;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2].first : (ratios[n / 2 - 1].first + ratios[n / 2].first) / 2;
    state.counters["keys"] = static_cast<double>(n);
    state.counters["median"] = median;
    state.counters["max"] = ratios.back().first;
    state.counters["over_1.5"] =
        static_cast<double>(std::count_if(ratios.begin(), ratios.end(), [](const auto& r) { return r.first > 1.5; }));
    state.SetLabel("max at " + ratios.back().second);
}

// The keys whose lists make at least one name: a key of any other list
// answers an empty array.
bool RegisterScriptBesideFileBenchmarks() {
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        for (int l = 1; l <= PageListCount(page); ++l) {
            const FieldList& list = *PageList(page, l);
            bool names = false;
            const char* query = "";
            for (const FieldTemplate& t : list.templates) {
                names = names || t.paramCount == 0 || !t.ranges.empty();
                if (t.IsPaged()) query = "1";
                if (t.repeat <= 0 && t.paramCount > 0 && *query == '\0') query = "101";
            }
            if (!names) continue;
            const std::string key = std::to_string(page) + "_" + std::to_string(l) + ".js";
            benchmark::RegisterBenchmark(("BM_PageDataScriptBesideFile/" + key).c_str(), BM_PageDataScriptBesideFile,
                                         key, std::string(query))
                ->Iterations(PAIRS)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("BM_PageDataScriptRatios", BM_PageDataScriptRatios)->Iterations(1);
    return true;
}
const bool g_scriptBesideFileRegistered = RegisterScriptBesideFileBenchmarks();

}  // namespace
