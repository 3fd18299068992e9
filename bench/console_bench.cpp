// The programming console: a whole entry typed key by key, and the shows and
// sets of every command that has a handler, each run as a command text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cold_start.h"
#include "engine/command_descriptors.h"
#include "engine/console.h"
#include "engine/executor.h"
#include "engine/system_image.h"
#include "platform/ascii.h"

namespace {

constexpr uint8_t SET_TERMINAL = 1;
constexpr uint8_t SHOW_TERMINAL = 249;

void FreshImage() {
    ZeroSystemDataImage();
    ColdStartImage();
}

// The reply without its blank padding; empty for a refused command.
std::string Reply(uint8_t terminal, const std::string& text) {
    const char* reply = ExecuteCommandText(terminal, text.c_str());
    if (!reply) return {};
    std::string s(reply);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Padded(unsigned value, unsigned width) {
    std::string digits = std::to_string(value);
    if (digits.size() > width) return {};
    return std::string(width - digits.size(), '0') + digits;
}

struct CommandTexts {
    std::vector<std::string> shows;
    std::vector<std::string> sets;
    int commands = 0;  // commands that have a handler
};

// For every command with a handler: the first address (every field typed at
// its full width, from a few likely values) whose show the console answers,
// and the set that stores the shown values again.
CommandTexts HandledCommandTexts() {
    static const unsigned kAddressValues[] = {1, 0, 101, 201, 2, 301, 601, 11, 10, 1001};
    CommandTexts texts;
    for (uint16_t row = 0; row < COMMAND_DESCRIPTOR_ROWS; ++row) {
        const CommandDescriptor& d = CommandDescriptorTable[row];
        const int number = CommandNumberOfRow(row);
        if (number < 0 || !IsSupportedCommandRow(row) || d.kind != KIND_ORDINARY) continue;
        if (d.handlerSlot == UNSUPPORTED_SLOT || d.handlerSlot == NO_HANDLER_SLOT) continue;
        ++texts.commands;
        std::string head(1, '*');
        head += Padded(unsigned(number), number >= 9000 ? 4 : 3);
        const unsigned fields = d.AddressFieldCount();
        const size_t tries = fields <= 1 ? std::size(kAddressValues) : 4;
        size_t combinations = 1;
        for (unsigned k = 0; k < fields; ++k) combinations *= tries;
        for (size_t c = 0; c < combinations; ++c) {
            std::string address;
            size_t rest = c;
            bool fits = true;
            for (unsigned k = 1; k <= fields; ++k, rest /= tries) {
                const std::string field = Padded(kAddressValues[rest % tries], d.FieldMaximum(k));
                fits = fits && !field.empty();
                address.append(field.data(), field.size());
            }
            if (!fits) continue;
            const std::string show = head + address + "#";
            const std::string shown = Reply(SHOW_TERMINAL, show);
            if (shown.empty() || shown.back() != 'c') continue;
            texts.shows.push_back(show);

            // The values behind the address echo's "-" (or the "="), split at ",".
            const size_t from = shown.find(fields > 0 ? '-' : '=');
            if (from == std::string::npos) break;
            std::string data;
            unsigned k = fields + 1;
            size_t at = from + 1;
            bool usable = true;
            while (at < shown.size() - 1) {
                size_t comma = shown.find(',', at);
                if (comma == std::string::npos || comma > shown.size() - 1) comma = shown.size() - 1;
                const std::string value = shown.substr(at, comma - at);
                if (value.empty() || !std::all_of(value.begin(), value.end(), IsDigit)) usable = false;
                const std::string typed = usable ? Padded(unsigned(std::stoul(value)), d.FieldMaximum(k)) : "";
                if (typed.empty()) usable = false;
                data += typed;
                ++k;
                at = comma + 1;
            }
            const std::string set = head + address + data + "#";
            if (usable && k == fields + d.DataFieldCount() + 1) {
                const std::string answer = Reply(SET_TERMINAL, set);
                if (!answer.empty() && answer.back() == 'P') texts.sets.push_back(set);
            }
            break;
        }
    }
    return texts;
}

void RunTexts(benchmark::State& state, uint8_t terminal, const std::vector<std::string>& texts, int commands) {
    if (texts.empty()) {
        state.SkipWithError("no command texts");
        return;
    }
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(ExecuteCommandText(terminal, text.c_str()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
    state.counters["commands"] = double(texts.size());
    state.counters["with_handler"] = commands;
}

// One show of every command with a handler that answers one; the figure to
// read is items_per_second (the goal: 2 million shows a second or more).
void BM_ShowEveryHandledCommand(benchmark::State& state) {
    FreshImage();
    const CommandTexts texts = HandledCommandTexts();
    state.counters["goal_per_second"] = 2e6;
    RunTexts(state, SHOW_TERMINAL, texts.shows, texts.commands);
}
BENCHMARK(BM_ShowEveryHandledCommand)->Unit(benchmark::kMicrosecond);

// The set of every command whose shown values can be typed back: each stores
// the values it found.
void BM_SetEveryHandledCommand(benchmark::State& state) {
    FreshImage();
    const CommandTexts texts = HandledCommandTexts();
    RunTexts(state, SET_TERMINAL, texts.sets, texts.commands);
}
BENCHMARK(BM_SetEveryHandledCommand)->Unit(benchmark::kMicrosecond);

// One whole entry typed key by key: number, address, data, "#", of a
// command that has a handler and takes the entry.
void BM_TypeEntry(benchmark::State& state) {
    FreshImage();
    const char keys[] = "*33205#1#";
    if (Reply(SET_TERMINAL, keys) != "332=05,-1,P") state.SkipWithError("the entry is not taken");
    for (auto _ : state) {
        for (const char* k = keys; *k; ++k) {
            SetActiveTerminal(SET_TERMINAL);
            SetKeyCode(static_cast<uint8_t>(*k));
            DispatchConsoleKey();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TypeEntry);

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

}  // namespace
