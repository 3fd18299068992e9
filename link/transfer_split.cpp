// Cutting the phone-book files into the upload blocks before a write.
#include "link/unit_link.h"
#include "phonebook/upload_blocks.h"

int CUnitLink::SplitSpeedDialFile() {
    return SplitSysTanFiles(m_workingFolder.empty() ? std::string(".") : m_workingFolder);
}

int CUnitLink::SplitExtensionBookFile() {
    return SplitNaisenFiles(m_workingFolder.empty() ? std::string(".") : m_workingFolder);
}
