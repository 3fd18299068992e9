#include "phonebook/phone_book_xml.h"

#include <cstdint>

#include "phonebook/data_files.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_rows.h"
#include "phonebook/xml_reader.h"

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

// A row with "&", "<" and ">" written as XML references (none of them is
// ever the second byte of a double-byte character), or as it is.
std::string RowText(const std::string& row, bool escaped) {
    if (!escaped) return row;
    std::string text;
    for (char c : row) {
        switch (c) {
            case '&': text += "&amp;"; break;
            case '<': text += "&lt;"; break;
            case '>': text += "&gt;"; break;
            default: text += c;
        }
    }
    return text;
}

std::string SysTanDocument(const std::string& source, bool escaped) {
    std::string document = DocumentHead("<systan>");
    int n = 0;
    for (const std::string& row : TransferFileRows(source)) {
        ++n;
        document += RowText(n == FULL_SPEED_DIAL_ROWS ? row : ReplaceCarriageReturns(row, ",\r"), escaped);
    }
    document += "</systan>\r\n</root>";
    return document;
}

std::string NaisenDocument(const std::string& source, bool escaped) {
    std::string document = DocumentHead("<naisen>");
    for (const std::string& row : TransferFileRows(source))
        document += RowText(ReplaceCarriageReturns(row, ",\n"), escaped);
    document += "</naisen>\r\n</root>";
    return document;
}

// The document with its rows escaped when it then loads as XML: its names
// and readings read back as they were stored, an "&" or a text that looks
// like a reference included. A document that would not load all the same
// (a USER line holding "&" or "<", bytes that are no Shift_JIS) keeps its
// rows as they are, which the text converters read back unchanged.
std::string ReadableDocument(const std::string& source, std::string (*build)(const std::string&, bool)) {
    std::string escaped = build(source, true);
    std::string plain = build(source, false);
    if (escaped == plain) return plain;
    CXmlDocumentReader reader;
    return reader.LoadText(escaped) == 1 ? escaped : plain;
}

}  // namespace

std::string SysTanXmlFromSource(const std::string& source) { return ReadableDocument(source, SysTanDocument); }

std::string NaisenXmlFromSource(const std::string& source) { return ReadableDocument(source, NaisenDocument); }

int WriteSysTanXml(const std::string& sourcePath, const std::string& targetPath) {
    return WriteDocument(sourcePath, targetPath, SysTanXmlFromSource);
}

int WriteNaisenXml(const std::string& sourcePath, const std::string& targetPath) {
    return WriteDocument(sourcePath, targetPath, NaisenXmlFromSource);
}
