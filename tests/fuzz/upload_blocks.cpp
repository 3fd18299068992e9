// Upload-block splitting: the first byte chooses the speed-dial file (bit 0
// clear) or the extension file; the rest is the bytes of that transfer text
// file, "sys-tan.txt" or "naisen.txt", cut into its blocks in a folder.
#include <fcntl.h>

#include <string>

#include "phonebook/transfer_rows.h"
#include "phonebook/upload_blocks.h"
#include "platform/owned_descriptor.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const std::string content = InputText(data + 1, size - 1);
    TransferFileRows(content);
    const OwnedDescriptor folder(::open(FuzzFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (data[0] & 1)
        SplitNaisenFiles(folder.Get(), content);
    else
        SplitSysTanFiles(folder.Get(), content);
    EmptyFuzzFolder();
    return 0;
}
