// The handshake from the PC's side: the input is everything the main unit
// answers to the request for "connection.xml" (status line, header lines,
// the document), sent in clear by a played unit that then stops sending.
#include <filesystem>
#include <memory>
#include <string>

#include "link/sockets.h"
#include "link/unit_link.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    g_cipherMode = CIPHER_MODE_CLEAR;
    {
        PlayedUnit unit(InputText(data, size));
        CUnitLink link(NO_WINDOW);
        link.SetWorkingFolder(FuzzFolder().c_str());
        link.m_state = LINK_STATE_HANDSHAKE;
        link.m_header = std::make_unique<HttpHeaderRecord>();
        link.m_clientSocket = unit.TakeNear();
        if (link.RequestUnitInfo() == 1 && !link.m_tempFiles[0].empty() && std::filesystem::exists(link.m_tempFiles[0]))
            __builtin_trap();  // the document carries the password: it never stays
    }
    EmptyFuzzFolder();
    RestoreStartState();
    return 0;
}
