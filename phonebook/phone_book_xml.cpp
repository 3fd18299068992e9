#include "phonebook/phone_book_xml.h"

#include <cstdint>

#include "phonebook/data_files.h"
#include "phonebook/text_file.h"

namespace {

constexpr int FULL_SPEED_DIAL_ROWS = 10000;

bool ReadBytes(const std::string& path, std::string& content) {
    BinaryFile file;
    if (!file.OpenForReading(path)) return false;
    char buffer[65536];
    size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0) content.append(buffer, n);
    return !file.Failed();
}

// Lines 1 to 9: declaration, root, date, user line, the rows' start tag.
std::string DocumentHead(const char* rowsTag) {
    // The user line is the header record of a data file: the date and time
    // taken once, and line 4 is its date.
    uint8_t record[USER_HEADER_RECORD_SIZE];
    BuildUserHeaderRecord(record);
    std::string user(reinterpret_cast<const char*>(record), USER_HEADER_RECORD_SIZE);

    std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<CHECK>\r\n";
    head += user.substr(0, 8) + "\r\n";
    head += "</CHECK>\r\n<USER>\r\n";
    head += user;  // ends in CR LF
    head += "</USER>\r\n";
    head += rowsTag;
    head += "\r\n";
    return head;
}

// Calls `row` for each kept row of the source (with its CR, without its LF).
template <typename RowFunction>
void ForEachRow(const std::string& source, RowFunction row) {
    size_t at = 0;
    int line = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        size_t stop = end == std::string::npos ? source.size() : end;
        if (line >= 2 && stop > at && source[at] >= '0' && source[at] <= '9') {
            row(source.substr(at, stop - at));
        }
        ++line;
        at = end == std::string::npos ? source.size() : end + 1;
    }
}

std::string EachCrAs(const std::string& row, const char* replacement) {
    std::string result;
    for (char c : row) {
        if (c == '\r') {
            result += replacement;
        } else {
            result += c;
        }
    }
    return result;
}

int WriteDocument(const std::string& sourcePath, const std::string& targetPath,
                  std::string (*build)(const std::string&)) {
    std::string source;
    if (!ReadBytes(sourcePath, source)) return 0;
    std::string document = build(source);
    BinaryFile target;
    if (!target.Create(targetPath)) return 0;
    target.Write(document.data(), document.size());
    return target.Close() ? 1 : 0;
}

}  // namespace

std::string SysTanXmlFromSource(const std::string& source) {
    std::string document = DocumentHead("<systan>");
    int n = 0;
    ForEachRow(source, [&](const std::string& row) {
        ++n;
        document += n == FULL_SPEED_DIAL_ROWS ? row : EachCrAs(row, ",\r");
    });
    document += "</systan>\r\n</root>";
    return document;
}

std::string NaisenXmlFromSource(const std::string& source) {
    std::string document = DocumentHead("<naisen>");
    ForEachRow(source, [&](const std::string& row) { document += EachCrAs(row, ",\n"); });
    document += "</naisen>\r\n</root>";
    return document;
}

int WriteSysTanXml(const std::string& sourcePath, const std::string& targetPath) {
    return WriteDocument(sourcePath, targetPath, SysTanXmlFromSource);
}

int WriteNaisenXml(const std::string& sourcePath, const std::string& targetPath) {
    return WriteDocument(sourcePath, targetPath, NaisenXmlFromSource);
}
