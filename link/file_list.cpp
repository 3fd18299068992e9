#include "link/file_list.h"

#include <cstdio>

#include "link/link_text.h"
#include "link/unit_link.h"

const std::vector<FileListTag>& FileListTags() {
    static const std::vector<FileListTag> tags = [] {
        std::vector<FileListTag> t;
        for (int n = 0; n < 10000; n += 500) {
            char tag[16];
            char name[24];
            std::snprintf(tag, sizeof tag, "SYS-TAN%04d", n);
            std::snprintf(name, sizeof name, "sys-tan%04d.txt", n);
            t.push_back({tag, name});
        }
        t.push_back({"SYS-TAN", "sys-tan.txt"});
        t.push_back({"NAISEN101", "naisen101.txt"});
        t.push_back({"NAISEN152", "naisen152.txt"});
        t.push_back({"NAISEN242", "naisen242.txt"});
        t.push_back({"NAISEN344", "naisen344.txt"});
        t.push_back({"NAISEN", "naisen.txt"});
        t.push_back({"NAITYAK", "naityaklog.txt"});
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

std::string FileListDocument(int direction, const std::string& hostPart,
                             const std::list<std::string>& names) {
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
    if (m_pendingFiles.empty()) return 0;
    const std::string path = MakeTempFileName();
    m_tempFiles[1] = path;
    const std::string& host = direction == TRANSFER_DOWNLOAD ? m_unitHost : m_ownAddress;
    return WriteLinkFile(path, FileListDocument(direction, host, m_pendingFiles)) ? 1 : 0;
}
