#include "phonebook/upload_blocks.h"

#include <cstdio>
#include <vector>

#include "phonebook/text_file.h"
#include "phonebook/transfer_rows.h"

namespace {

// The row after which the next extension block starts.
constexpr int EXTENSION_BLOCK_ENDS[EXTENSION_BLOCK_COUNT - 1] = {51, 101, 151};

std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void RemoveFiles(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) std::remove(InFolder(folder, name).c_str());
}

// Writes one block file; false when it cannot be written whole.
bool WriteBlock(const std::string& path, const std::string& bytes) {
    BinaryFile file;
    if (!file.Create(path)) return false;
    file.Write(bytes.data(), bytes.size());
    return file.Close();
}

}  // namespace

int SplitSysTanFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i) names.push_back(SpeedDialBlockName(i));
    RemoveFiles(folder, names);

    std::string content;
    if (!ReadWholeFile(InFolder(folder, SPEED_DIAL_TRANSFER_FILE), content)) return 0;
    const std::vector<std::string> rows = TransferFileRows(content);

    const std::string opening = "<root>\n\n<systan>\n\n";
    std::string block = opening;
    int index = 0;
    int n = 0;
    for (const std::string& row : rows) {
        block += ReplaceCarriageReturns(row, ",\n\n");
        ++n;
        if (n % SPEED_DIAL_BLOCK_ROWS == 0 && n < SPEED_DIAL_BLOCK_ROWS * SPEED_DIAL_BLOCK_COUNT) {
            block += "</systan>\n\n</root>\n";
            if (!WriteBlock(InFolder(folder, names[index]), block)) return 0;
            ++index;
            block = opening;
        }
    }
    block += "</systan>\n\n</root>";
    return WriteBlock(InFolder(folder, names[index]), block) ? 1 : 0;
}

int SplitNaisenFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) names.push_back(ExtensionBlockName(i));
    RemoveFiles(folder, names);

    std::string content;
    if (!ReadWholeFile(InFolder(folder, EXTENSION_TRANSFER_FILE), content)) return 0;
    const std::vector<std::string> rows = TransferFileRows(content);

    const std::string opening = "<root>\n\n<naisen>\n\n";
    const std::string closing = "</naisen>\n\n</root>\n";
    std::string block = opening;
    int index = 0;
    int n = 0;
    for (const std::string& row : rows) {
        block += ReplaceCarriageReturns(row, ",\n");
        ++n;
        if (index < EXTENSION_BLOCK_COUNT - 1 && n == EXTENSION_BLOCK_ENDS[index]) {
            block += closing;
            if (!WriteBlock(InFolder(folder, names[index]), block)) return 0;
            ++index;
            block = opening;
        }
    }
    block += closing;
    return WriteBlock(InFolder(folder, names[index]), block) ? 1 : 0;
}
