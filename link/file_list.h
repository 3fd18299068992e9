// The file list "file_list.xml": what a transfer is about, its direction and
// the names of what it moves. The main unit fetches it first over its
// connection back.
#pragma once

#include <list>
#include <string>
#include <vector>

struct FileListTag {
    std::string tag;        // the element name, e.g. "SYS-TAN0500"
    std::string canonical;  // the file name the line carries, e.g. "sys-tan0500.txt"
};

// The tags in the order they are tried: a tag that begins another stands
// after it, so that the longer one is tried first.
const std::vector<FileListTag>& FileListTags();

// The tag of a listed name: the first tag the upper-case name begins with,
// and only when the name is that tag's canonical name (letter case ignored).
// Null when the name gets no line.
const FileListTag* FindFileListTag(const std::string& name);

// The whole document, every line closed by CR LF: "<root>", the UD-TYPE line
// with "DOWNLOAD" or "UPLOAD", one line per listed name that has a tag (host
// part, "/", canonical name), "</root>".
std::string FileListDocument(int direction, const std::string& hostPart, const std::list<std::string>& names);
