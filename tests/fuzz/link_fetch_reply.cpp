// A file fetch from the PC's side: the first byte chooses the file asked for
// ("sys-tan.txt", "naisen.txt", "naityaklog.txt" or a name the converters do
// not know); the rest is everything the main unit answers to the two
// requests (two status lines with their headers, then the body), sent in
// clear by a played unit that then stops sending.
#include <memory>
#include <string>

#include "link/sockets.h"
#include "link/unit_link.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    static const char* const kNames[] = {"sys-tan.txt", "naisen.txt", "naityaklog.txt", "file_list.xml"};
    g_cipherMode = CIPHER_MODE_CLEAR;
    {
        PlayedUnit unit(InputText(data + 1, size - 1));
        CUnitLink link(NO_WINDOW);
        link.SetWorkingFolder(FuzzFolder().c_str());
        link.m_state = LINK_STATE_FILES;
        link.m_unitPassword = "1234";
        link.m_pendingFiles = {kNames[data[0] % 4]};
        link.m_header = std::make_unique<HttpHeaderRecord>();
        link.m_unitSocket = unit.TakeNear();
        link.FetchUnitFile();
    }
    EmptyFuzzFolder();
    RestoreStartState();
    return 0;
}
