#include "phonebook/received_documents.h"

#include "phonebook/text_file.h"
#include "phonebook/texts.h"
#include "platform/sjis.h"

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    std::string result;
    result.reserve(text.size());
    size_t at = 0;
    for (;;) {
        size_t found = text.find(from, at);
        if (found == std::string::npos) break;
        result.append(text, at, found - at);
        result += to;
        at = found + from.size();
    }
    result.append(text, at, std::string::npos);
    return result;
}

namespace {

// The rows of the first element with CR LF line ends. In a file each row
// ends in LF; in the unit's documents each row ends in `unitRowEnd` (for
// speed dial and history the comma that closes the row and an empty line,
// and both go). The reader trims the element text, so a last row closed by a
// comma comes without its empty line: it gets it back, and the last row loses
// its comma as the others do.
std::string RowsWithCrLf(const std::vector<std::string>& elements, int mode, const char* unitRowEnd) {
    if (elements.empty()) return {};
    const std::string& text = elements[0];
    if (mode == XML_SOURCE_FILE) return ReplaceAll(text, "\n", "\r\n");
    if (unitRowEnd[0] == ',' && !text.empty() && text.back() == ',')
        return ReplaceAll(text + (unitRowEnd + 1), unitRowEnd, "\r\n");
    return ReplaceAll(text, unitRowEnd, "\r\n");
}

// The text after the line that equals `startLine`; false when there is none.
bool TextAfterLine(const std::string& source, const std::string& startLine, std::string& rest) {
    size_t at = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        size_t next = end == std::string::npos ? source.size() : end + 1;
        size_t length = (end == std::string::npos ? source.size() : end) - at;
        if (source.compare(at, length, startLine) == 0 && length == startLine.size()) {
            rest = source.substr(next);
            return true;
        }
        at = next;
    }
    return false;
}

int WriteAll(BinaryFile& target, const std::string& bytes) { return target.Write(bytes.data(), bytes.size()) ? 1 : 0; }

// Reads the source in text mode and writes what `convert` makes of it; a
// source that cannot be read gives what `convert` makes of no text, and 0.
int WriteConvertedText(const std::string& sourcePath, BinaryFile& target, std::string (*convert)(const std::string&)) {
    std::string source;
    if (!ReadTextFile(sourcePath, source, PHONE_BOOK_DOCUMENT_LIMIT)) {
        WriteAll(target, convert(std::string()));
        return 0;
    }
    return WriteAll(target, convert(source));
}

// The character data of an element's content with the line-end handling
// and the predefined entity references of XML; false for anything else
// (markup, a character reference). The bytes "&", "<", ";" and CR are never
// the second byte of a double-byte character.
bool DecodeCharacterData(const std::string& raw, std::string& text) {
    static constexpr struct {
        const char* name;
        char c;
    } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<') return false;
        if (c == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else if (c == '&') {
            const size_t semicolon = raw.find(';', i);
            if (semicolon == std::string::npos) return false;
            const std::string name = raw.substr(i + 1, semicolon - i - 1);
            bool known = false;
            for (const auto& entity : kEntities) {
                if (name == entity.name) {
                    text += entity.c;
                    known = true;
                }
            }
            if (!known) return false;
            i = semicolon;
        } else {
            text += c;
        }
    }
    return true;
}

}  // namespace

std::string ElementTextAsWritten(const std::string& document, const std::string& tag, const std::string& readerText) {
    const std::string start = "<" + tag + ">";
    const size_t from = document.find(start);
    if (from == std::string::npos) return readerText;
    const size_t contentStart = from + start.size();
    const size_t end = document.find("</" + tag + ">", contentStart);
    std::string text;
    if (end == std::string::npos || !DecodeCharacterData(document.substr(contentStart, end - contentStart), text))
        return readerText;
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // The same characters as the reader's text, only perhaps under other
    // codes: the file's own.
    return Utf8ToCp932(Cp932ToUtf8(text)) == readerText ? text : readerText;
}

std::string SpeedDialCsvFromXml(const std::vector<std::string>& elements, int mode) {
    return SPEED_DIAL_CSV_HEADER + RowsWithCrLf(elements, mode, ",\n\n") + "\r\n";
}

std::string CallHistoryCsvFromXml(const std::vector<std::string>& elements, int mode) {
    return CALL_HISTORY_CSV_HEADER + RowsWithCrLf(elements, mode, ",\n\n") + "\r\n";
}

std::string ExtensionCsvFromXml(const std::vector<std::string>& elements, int mode) {
    if (elements.empty()) return EXTENSION_CSV_HEADER;
    // The comma that closes each extension row stays.
    return EXTENSION_CSV_HEADER + RowsWithCrLf(elements, mode, "\n\n") + "\r\n";
}

std::string SpeedDialCsvFromText(const std::string& source) {
    std::string result = SPEED_DIAL_CSV_HEADER;
    std::string rows;
    if (!source.empty() && TextAfterLine(source, "<systan>", rows)) {
        // The rows of a phone-book file are separated by bare CRs; rows that
        // arrive with LF ends are closed the same way.
        if (rows.find(",\r\n") == std::string::npos) {
            rows = ReplaceAll(rows, ",\r", ",\r\n");
        } else if (rows.find(",\n") != std::string::npos) {
            rows = ReplaceAll(rows, ",\n", ",\r\n");
        }
        // The last row of a full list is written without its comma.
        rows = ReplaceAll(rows, "\r</systan>", ",\r\n</systan>");
        result += rows;
    }
    result += "\r\n";
    return result;
}

std::string ExtensionCsvFromText(const std::string& source) {
    std::string result = EXTENSION_CSV_HEADER;
    std::string rows;
    if (source.empty()) return result;
    if (TextAfterLine(source, "<naisen>", rows)) {
        result += ReplaceAll(rows, ",\n", ",\r\n");
        result += "\r\n";
    }
    return result;
}

int WriteSpeedDialCsvFromXml(const std::vector<std::string>& elements, BinaryFile& target, int mode) {
    return WriteAll(target, SpeedDialCsvFromXml(elements, mode));
}

int WriteExtensionCsvFromXml(const std::vector<std::string>& elements, BinaryFile& target, int mode) {
    return WriteAll(target, ExtensionCsvFromXml(elements, mode));
}

int WriteCallHistoryCsvFromXml(const std::vector<std::string>& elements, BinaryFile& target, int mode) {
    return WriteAll(target, CallHistoryCsvFromXml(elements, mode));
}

int WriteSpeedDialCsvFromText(const std::string& sourcePath, BinaryFile& target) {
    return WriteConvertedText(sourcePath, target, SpeedDialCsvFromText);
}

int WriteExtensionCsvFromText(const std::string& sourcePath, BinaryFile& target) {
    return WriteConvertedText(sourcePath, target, ExtensionCsvFromText);
}
