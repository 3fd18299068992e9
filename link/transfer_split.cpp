// Writing the phone-book files of a write and cutting them into the upload
// blocks.
#include "link/texts.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/file_replacement.h"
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

    // The export is written through the descriptor of the file made for it
    // in the private temporary folder, and its bytes are read back through
    // the same descriptor: the cut takes them, not the working folder's file
    // read again by its name.
    std::string staging;
    const OwnedDescriptor file(MakeTempFile(LINK_TEMP_EXTENSION, staging));
    if (!file.IsOpen()) return 0;
    std::string bytes;
    if (ExportDataFile(kind, file.Get()) != 0 || !ReadBackFromDescriptor(file.Get(), bytes, size_t(LINK_BODY_LIMIT)))
        return 0;
    std::string failed;
    if (!PutInWorkingFolder(file.Get(), staging, name))
        failed = name;
    else if ((speedDial ? SplitSysTanFiles(m_workFolder.Get(), bytes, &failed)
                        : SplitNaisenFiles(m_workFolder.Get(), bytes, &failed)) == 1)
        return 1;
    // A name that something else took meanwhile is told, with what to do;
    // any other failure is the caller's to tell.
    return !failed.empty() && TellTakenName(failed, m_creatorWindow) ? -1 : 0;
}

int CUnitLink::ExportUploadFiles() {
    const int speedDial = ExportUploadFile(DATA_FILE_SPEED_DIAL);
    return speedDial == 1 ? ExportUploadFile(DATA_FILE_EXTENSIONS) : speedDial;
}
