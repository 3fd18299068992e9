/*
 * Turns the names waiting for a transfer into the XML document that says what is to move, and
 * stores it in a temporary file. WriteFileList hands m_pendingFiles to FileListDocument, which
 * asks FindFileListTag about each name and leaves out those that get no tag. The tag table is
 * built on the first use and only read afterwards, so the pointers into it stay valid.
 */
#include "link/file_list.h"

#include "link/link_text.h"
#include "link/unit_link.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_files.h"

const std::vector<FileListTag>& FileListTags() {
    static const std::vector<FileListTag> tags = [] {
        // A file's tag is its name in upper case without ".txt"; the call
        // history's is shorter.
        auto tagged = [](const std::string& name) {
            return FileListTag{LinkUpper(name.substr(0, name.size() - 4)), name};
        };
        std::vector<FileListTag> t;
        for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i) t.push_back(tagged(SpeedDialBlockName(i)));
        // Must follow the block names: with SYS-TAN tried first, "sys-tan0500.txt" would stop
        // there, fail the comparison with "sys-tan.txt" and lose its line.
        t.push_back(tagged(SPEED_DIAL_TRANSFER_FILE));
        for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) t.push_back(tagged(ExtensionBlockName(i)));
        t.push_back(tagged(EXTENSION_TRANSFER_FILE));
        t.push_back({"NAITYAK", CALL_HISTORY_TRANSFER_FILE});
        return t;
    }();
    return tags;
}

const FileListTag* FindFileListTag(const std::string& name) {
    const std::string upper = LinkUpper(name);
    for (const FileListTag& t : FileListTags()) {
        if (upper.compare(0, t.tag.size(), t.tag) != 0) continue;
        // The first tag the name begins with decides; a name that merely
        // begins like it gets no line.
        return LinkEqualsNoCase(name, t.canonical) ? &t : nullptr;
    }
    return nullptr;
}

std::string FileListDocument(int direction, const std::string& hostPart, const std::list<std::string>& names) {
    std::string text = "<root>\r\n<UD-TYPE>";
    text += direction == TRANSFER_DOWNLOAD ? "DOWNLOAD" : "UPLOAD";
    text += "</UD-TYPE>\r\n";
    for (const std::string& name : names) {
        const FileListTag* t = FindFileListTag(name);
        if (!t) continue;
        text += "<" + t->tag + ">" + hostPart + "/" + t->canonical + "</" + t->tag + ">\r\n";
    }
    text += "</root>\r\n";
    return text;
}

int CUnitLink::WriteFileList(int direction) {
    // With nothing pending no file is made and m_tempFiles keeps its old entry.
    if (m_pendingFiles.empty()) return 0;
    std::string path;
    const OwnedDescriptor file(MakeTempFile(LINK_TEMP_EXTENSION, path));
    // Recorded before the result is tested, so the entry is replaced even when opening or writing
    // fails.
    m_tempFiles[1] = path;
    const std::string& host = direction == TRANSFER_DOWNLOAD ? m_unitHost : m_ownAddress;
    return file.IsOpen() && WriteToDescriptor(file.Get(), FileListDocument(direction, host, m_pendingFiles)) ? 1 : 0;
}
