#include "phonebook/upload_blocks.h"

#include <cstdio>
#include <vector>

#include "phonebook/text_file.h"
#include "phonebook/transfer_rows.h"

namespace {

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

// How a list is cut into blocks: each block is a small document of one
// element holding its rows; a block closes after the rows of `ends` (the
// last block takes the rest).
struct BlockCut {
    const char* source;        // the file that is cut
    const char* element;       // the element of the rows
    const char* rowEnd;        // what ends each row instead of its CR
    bool lastEndsWithNewline;  // whether the last block ends in a line end
    std::vector<std::string> names;
    std::vector<int> ends;  // one fewer than names
};

// Removes the blocks of an earlier run and writes the blocks of the source.
int SplitIntoBlocks(const std::string& folder, const BlockCut& cut) {
    RemoveFiles(folder, cut.names);

    std::string content;
    if (!ReadWholeFile(InFolder(folder, cut.source), content)) return 0;
    const std::vector<std::string> rows = TransferFileRows(content);

    const std::string opening = std::string("<root>\n\n<") + cut.element + ">\n\n";
    const std::string closing = std::string("</") + cut.element + ">\n\n</root>";
    std::string block = opening;
    size_t index = 0;
    int n = 0;
    for (const std::string& row : rows) {
        block += ReplaceCarriageReturns(row, cut.rowEnd);
        ++n;
        if (index < cut.ends.size() && n == cut.ends[index]) {
            block += closing + "\n";
            if (!WriteBlock(InFolder(folder, cut.names[index]), block)) return 0;
            ++index;
            block = opening;
        }
    }
    block += closing;
    if (cut.lastEndsWithNewline) block += "\n";
    return WriteBlock(InFolder(folder, cut.names[index]), block) ? 1 : 0;
}

}  // namespace

int SplitSysTanFiles(const std::string& folder) {
    BlockCut cut{SPEED_DIAL_TRANSFER_FILE, "systan", ",\n\n", false, {}, {}};
    for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i) {
        cut.names.push_back(SpeedDialBlockName(i));
        if (i > 0) cut.ends.push_back(i * SPEED_DIAL_BLOCK_ROWS);
    }
    return SplitIntoBlocks(folder, cut);
}

int SplitNaisenFiles(const std::string& folder) {
    BlockCut cut{EXTENSION_TRANSFER_FILE, "naisen", ",\n", true, {}, {51, 101, 151}};
    for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) cut.names.push_back(ExtensionBlockName(i));
    return SplitIntoBlocks(folder, cut);
}
