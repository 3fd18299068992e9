// Upload-block splitting: the first byte chooses the speed-dial file (bit 0
// clear) or the extension file; the rest is that transfer text file,
// "sys-tan.txt" or "naisen.txt" of a folder, cut into its blocks.
#include <string>

#include "phonebook/transfer_rows.h"
#include "phonebook/upload_blocks.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const std::string content = InputText(data + 1, size - 1);
    TransferFileRows(content);
    if (data[0] & 1) {
        WriteFuzzFile("naisen.txt", content);
        SplitNaisenFiles(FuzzFolder());
    } else {
        WriteFuzzFile("sys-tan.txt", content);
        SplitSysTanFiles(FuzzFolder());
    }
    EmptyFuzzFolder();
    return 0;
}
