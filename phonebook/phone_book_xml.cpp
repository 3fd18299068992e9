#include "phonebook/phone_book_xml.h"

#include <cstdint>

#include "phonebook/data_files.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_rows.h"

namespace {

constexpr int FULL_SPEED_DIAL_ROWS = 10000;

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

int WriteDocument(const std::string& sourcePath, const std::string& targetPath,
                  std::string (*build)(const std::string&)) {
    std::string source;
    if (!ReadWholeFile(sourcePath, source)) return 0;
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
    for (const std::string& row : TransferFileRows(source)) {
        ++n;
        document += n == FULL_SPEED_DIAL_ROWS ? row : ReplaceCarriageReturns(row, ",\r");
    }
    document += "</systan>\r\n</root>";
    return document;
}

std::string NaisenXmlFromSource(const std::string& source) {
    std::string document = DocumentHead("<naisen>");
    for (const std::string& row : TransferFileRows(source)) document += ReplaceCarriageReturns(row, ",\n");
    document += "</naisen>\r\n</root>";
    return document;
}

int WriteSysTanXml(const std::string& sourcePath, const std::string& targetPath) {
    return WriteDocument(sourcePath, targetPath, SysTanXmlFromSource);
}

int WriteNaisenXml(const std::string& sourcePath, const std::string& targetPath) {
    return WriteDocument(sourcePath, targetPath, NaisenXmlFromSource);
}
