// Writing the phone-book files of a write and cutting them into the upload
// blocks.
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/text_file.h"
#include "phonebook/upload_blocks.h"
#include "platform/window_registry.h"

int CUnitLink::ExportUploadFile(int kind) {
    const bool speedDial = kind == DATA_FILE_SPEED_DIAL;
    const std::string name = speedDial ? SPEED_DIAL_TRANSFER_FILE : EXTENSION_TRANSFER_FILE;
    // Every name that the export and the cut write is checked first.
    std::list<std::string> names{name};
    for (int i = 0; i < (speedDial ? SPEED_DIAL_BLOCK_COUNT : EXTENSION_BLOCK_COUNT); ++i)
        names.push_back(speedDial ? SpeedDialBlockName(i) : ExtensionBlockName(i));
    const bool checked = CheckTransferFolders(names, m_creatorWindow);
    const TransferFilesScope closing{*this};
    if (!checked) return -1;

    // The export writes by its path into the file made for it in the private
    // temporary folder, whose bytes are then read through the descriptor
    // that made it: the cut takes them, not the working folder's file read
    // again by its name.
    std::string staging;
    const OwnedDescriptor file(MakeTempFile(LINK_TEMP_EXTENSION, staging));
    if (!file.IsOpen()) return 0;
    SetDataFileLocation(FolderOfPath(staging), NameOfPath(staging));
    std::string bytes;
    if (ExportDataFile(kind) != 0 || !ReadBackFromDescriptor(file.Get(), bytes, size_t(LINK_BODY_LIMIT)) ||
        !PutInWorkingFolder(file.Get(), staging, name))
        return 0;
    return (speedDial ? SplitSysTanFiles(m_workFolder.Get(), bytes) : SplitNaisenFiles(m_workFolder.Get(), bytes)) == 1
               ? 1
               : 0;
}
