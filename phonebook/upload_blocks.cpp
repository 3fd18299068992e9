#include "phonebook/upload_blocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "phonebook/folder_gate.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_rows.h"

namespace {

// Removes the files of the names that stand in the folder; false when one
// stands and cannot be removed (another user's in a shared folder), which
// would otherwise be served as this run's block.
bool RemoveFiles(int folder, const std::vector<std::string>& names, std::string* failed) {
    for (const std::string& name : names) {
        if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            if (failed) *failed = name;
            return false;
        }
    }
    return true;
}

// Makes one block file anew, readable by the user alone, and writes it
// whole; false when it cannot be (`failed` then names it when something took
// the name). Whatever took the name since the blocks of the earlier run were
// removed, another user's file, pipe or hard link, stays as it is.
bool WriteBlock(int folder, const std::string& name, const std::string& bytes, std::string* failed) {
    const OwnedDescriptor file(OpenFileIn(folder, name, FileUse::CREATE, 0600));
    if (!file.IsOpen() && errno == EEXIST && failed) *failed = name;
    return file.IsOpen() && WriteToDescriptor(file.Get(), bytes);
}

// How a list is cut into blocks: each block is a small document of one
// element holding its rows; a block closes after the rows of `ends` (the
// last block takes the rest).
struct BlockCut {
    const char* element;       // the element of the rows
    const char* rowEnd;        // what ends each row instead of its CR
    bool lastEndsWithNewline;  // whether the last block ends in a line end
    std::vector<std::string> names;
    std::vector<int> ends;  // one fewer than names
};

// Removes the blocks of an earlier run and writes the blocks of the source.
int SplitIntoBlocks(int folder, const std::string& source, const BlockCut& cut, std::string* failed) {
    if (!RemoveFiles(folder, cut.names, failed)) return 0;
    const std::vector<std::string> rows = TransferFileRows(source);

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
            if (!WriteBlock(folder, cut.names[index], block, failed)) return 0;
            ++index;
            block = opening;
        }
    }
    block += closing;
    if (cut.lastEndsWithNewline) block += "\n";
    return WriteBlock(folder, cut.names[index], block, failed) ? 1 : 0;
}

}  // namespace

int SplitSysTanFiles(int folder, const std::string& source, std::string* failed) {
    BlockCut cut{"systan", ",\n\n", false, {}, {}};
    for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i) {
        cut.names.push_back(SpeedDialBlockName(i));
        if (i > 0) cut.ends.push_back(i * SPEED_DIAL_BLOCK_ROWS);
    }
    return SplitIntoBlocks(folder, source, cut, failed);
}

int SplitNaisenFiles(int folder, const std::string& source, std::string* failed) {
    BlockCut cut{"naisen", ",\n", true, {}, {51, 101, 151}};
    for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) cut.names.push_back(ExtensionBlockName(i));
    return SplitIntoBlocks(folder, source, cut, failed);
}
