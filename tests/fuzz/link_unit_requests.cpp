// The main unit's requests to the PC: the first byte chooses the link's state
// (bit 0: file list only, else files) and whether "dset-600.txt" was asked
// for once already (bit 1); the rest is everything the unit sends on its
// connection back (its two requests), by a played unit that then stops
// sending. The working folder holds a few of the files the PC serves.
#include <filesystem>
#include <memory>
#include <string>

#include "link/sockets.h"
#include "link/unit_link.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const std::string folder = FuzzFolder() + "/work";
    std::filesystem::create_directory(folder);
    for (const char* name : {"work/sys-tan.txt", "work/naisen.txt", "work/sys-tan0500.txt", "work/dset-600.txt",
                             "work/dset-600-1.txt", "work/data-set.txt"})
        WriteFuzzFile(name, std::string("0000,0311,,,1,01,0\r\n"));
    const std::string fileList = WriteFuzzFile("file_list.xml", "<root>\r\n</root>\r\n");

    g_cipherMode = CIPHER_MODE_CLEAR;
    {
        PlayedUnit unit(InputText(data + 1, size - 1));
        CUnitLink link(NO_WINDOW);
        link.SetWorkingFolder(folder.c_str());
        link.m_state = (data[0] & 1) ? LINK_STATE_FILE_LIST : LINK_STATE_FILES;
        link.m_dset600Requests = (data[0] & 2) ? 1 : 0;
        link.m_unitPassword = "1234";
        link.m_tempFiles[1] = fileList;
        link.m_pendingFiles = {"sys-tan0500.txt", "naisen.txt"};
        link.m_header = std::make_unique<HttpHeaderRecord>();
        link.m_clientSocket = std::make_unique<CLinkSocket>();
        link.m_listenSocket = std::make_unique<CLinkSocket>();
        link.m_unitSocket = unit.TakeNear();
        link.m_unitConnected = 1;
        link.ServiceProcess(TRANSFER_UPLOAD);
    }
    EmptyFuzzFolder();
    RestoreStartState();
    return 0;
}
