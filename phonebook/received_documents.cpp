#include "phonebook/received_documents.h"

#include "phonebook/text_file.h"

const char SPEED_DIAL_CSV_HEADER[] = "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n";
const char EXTENSION_CSV_HEADER[] = "収容位置,内線番号,内線名称,ヨミガナ\r\n";
const char CALL_HISTORY_CSV_HEADER[] =
    "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称/内線番号,"
    "応答種別,折り返し発信者名称/内線番号,応答者名称/内線番号,応答者種別,終話時刻,通話時間,"
    "電話機グループ番号,理由コード\r\n";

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

// Speed dial and history: in the unit's documents each row closes with a
// comma and an empty line, and both go. The reader trims the element text,
// so the last row's comma comes without its empty line: it gets it back, and
// the last row loses its comma as the others do.
std::string RowsClosedByComma(const std::vector<std::string>& elements, int mode) {
    if (elements.empty()) return {};
    const std::string& text = elements[0];
    if (mode == XML_SOURCE_FILE) return ReplaceAll(text, "\n", "\r\n");
    if (!text.empty() && text.back() == ',') return ReplaceAll(text + "\n\n", ",\n\n", "\r\n");
    return ReplaceAll(text, ",\n\n", "\r\n");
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

}  // namespace

std::string SpeedDialCsvFromXml(const std::vector<std::string>& elements, int mode) {
    return SPEED_DIAL_CSV_HEADER + RowsClosedByComma(elements, mode) + "\r\n";
}

std::string CallHistoryCsvFromXml(const std::vector<std::string>& elements, int mode) {
    return CALL_HISTORY_CSV_HEADER + RowsClosedByComma(elements, mode) + "\r\n";
}

std::string ExtensionCsvFromXml(const std::vector<std::string>& elements, int mode) {
    std::string result = EXTENSION_CSV_HEADER;
    if (elements.empty()) return result;
    const std::string& text = elements[0];
    // The comma that closes each extension row stays.
    result += mode == XML_SOURCE_FILE ? ReplaceAll(text, "\n", "\r\n") : ReplaceAll(text, "\n\n", "\r\n");
    result += "\r\n";
    return result;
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
    std::string source;
    if (!ReadTextFile(sourcePath, source)) {
        WriteAll(target, SpeedDialCsvFromText(std::string()));
        return 0;
    }
    return WriteAll(target, SpeedDialCsvFromText(source));
}

int WriteExtensionCsvFromText(const std::string& sourcePath, BinaryFile& target) {
    std::string source;
    if (!ReadTextFile(sourcePath, source)) {
        WriteAll(target, ExtensionCsvFromText(std::string()));
        return 0;
    }
    return WriteAll(target, ExtensionCsvFromText(source));
}
