// Replays files through one fuzz target's entry function without libFuzzer:
//
//     fuzz-replay-TARGET FOLDER...
//
// Every regular file of each folder (names beginning with "." skipped), in
// name order, is one input. After each input the start state must be as the
// target found it; otherwise the input and what changed are named and the
// program fails. A missing folder counts as empty; no input at all fails.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/start_state.h"

int main(int argc, char** argv) {
    EnsureStartState();
    int inputs = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error)) {
            if (entry.is_regular_file() && entry.path().filename().string().rfind('.', 0) != 0)
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++inputs;
            const std::string changes = DescribeStartStateChanges();
            if (!changes.empty()) {
                std::printf("%s: the start state changed: %s\n", file.c_str(), changes.c_str());
                ++failures;
                ResetToStartState();
            }
        }
    }
    std::printf("%d inputs replayed, %d failed\n", inputs, failures);
    return inputs > 0 && failures == 0 ? 0 : 1;
}
