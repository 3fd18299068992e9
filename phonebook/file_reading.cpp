#include "phonebook/file_reading.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/code_tables.h"
#include "phonebook/extension_directory.h"
#include "phonebook/texts.h"
#include "platform/sjis.h"

namespace {

// A header line as it is compared: without a byte order mark, a CR at its
// end, and the commas, blanks and tabs that a spreadsheet may leave after it.
std::string_view BareHeaderLine(std::string_view line) {
    if (line.starts_with(UTF8_BYTE_ORDER_MARK)) line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    return WithoutEmptyColumnsAtEnd(line);
}

// A header text of the texts table without its CR LF.
std::string_view WithoutLineEnd(std::string_view header) {
    return header.ends_with("\r\n") ? header.substr(0, header.size() - 2) : header;
}

// The known header lines, each in Shift_JIS and in UTF-8.
struct KnownHeader {
    int kind;
    std::string shiftJis;
    std::string utf8;
};

const std::vector<KnownHeader>& KnownHeaders() {
    static const std::vector<KnownHeader> headers = [] {
        std::vector<KnownHeader> known;
        for (auto [kind, text] : {std::pair{FILE_KIND_SPEED_DIAL, SPEED_DIAL_CSV_HEADER},
                                  {FILE_KIND_EXTENSIONS, EXTENSION_CSV_HEADER},
                                  {FILE_KIND_CALL_HISTORY, CALL_HISTORY_CSV_HEADER},
                                  {FILE_KIND_CALL_HISTORY, CALL_HISTORY_EXPORT_CSV_HEADER}}) {
            const std::string header(WithoutLineEnd(text));
            known.push_back({kind, header, Cp932ToUtf8(header)});
        }
        return known;
    }();
    return headers;
}

// A line that is the header, or begins with it and has more columns after.
bool IsHeaderLine(std::string_view bare, std::string_view header) {
    return bare.starts_with(header) && (bare.size() == header.size() || bare[header.size()] == ',');
}

// The columns of a row up to its last one that holds text: empty columns
// (or columns of blanks and tabs) at its end are none.
size_t FilledColumns(std::string_view line) {
    const std::string_view filled = WithoutEmptyColumnsAtEnd(line);
    return filled.empty() ? 0 : size_t(std::count(filled.begin(), filled.end(), ',')) + 1;
}

// The number characters of a column (engine/code_tables.h).
size_t NumberCharacters(std::string_view column) {
    return size_t(
        std::count_if(column.begin(), column.end(), [](char c) { return NibbleOfNumberChar(uint8_t(c)) != 0; }));
}

// A date, as a call-history row's second column gives it: digits with a
// "/" among them ("2026/12/01"). No telephone or extension number has one.
bool IsDate(std::string_view column) {
    bool slash = false;
    for (char c : column) {
        if (c == '/')
            slash = true;
        else if (!IsDigit(c))
            return false;
    }
    return slash;
}

// A call-history row has text past this column.
constexpr size_t HISTORY_TEXT_PAST = SPEED_DIAL_ROW_COLUMNS + 1;
// A three-digit row with text past this column is a speed-dial row.
constexpr size_t EXTENSION_TEXT_UP_TO = EXTENSION_ROW_COLUMNS + 1;

// The encoding found by the bytes' shape: well-formed UTF-8 (platform/sjis.h).
bool ShapeIsUtf8(const FileText& text) {
    Utf8Finder finder;
    for (size_t i = 0; i < text.pieces.size(); ++i) {
        const bool last = i + 1 == text.pieces.size();
        finder.Add(text.pieces[i]);
        if (text.lines) finder.EndPiece(text.pieces[i].size() >= text.lineLimit || (last && text.cut));
    }
    if (!text.lines) finder.EndPiece(text.cut);
    return finder.IsUtf8();
}

bool BeginsWithByteOrderMark(const FileText& text) {
    for (std::string_view piece : text.pieces)
        if (!piece.empty()) return piece.starts_with(UTF8_BYTE_ORDER_MARK);
    return false;
}

// A text without an LF in which a CR stands before another byte: lines that
// end in CR alone.
bool EndsLinesInCrAlone(const FileText& text) {
    if (text.lines && text.pieces.size() > 1) return false;
    bool crInside = false;
    for (std::string_view piece : text.pieces) {
        if (piece.find('\n') != std::string_view::npos) return false;
        const size_t cr = piece.find('\r');
        crInside = crInside || (cr != std::string_view::npos && cr + 1 < piece.size());
    }
    return crInside;
}

// The encoding a document declares: "" when it declares none.
std::string DeclaredEncoding(std::string_view document) {
    if (document.starts_with(UTF8_BYTE_ORDER_MARK)) document.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    if (!document.starts_with("<?xml")) return {};
    const std::string_view declaration = document.substr(0, document.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t i = at + std::strlen("encoding");
    while (i < declaration.size() && (IsColumnBlank(declaration[i]) || declaration[i] == '=')) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    const size_t end = declaration.find(declaration[i], i + 1);
    if (end == std::string_view::npos) return {};
    std::string name(declaration.substr(i + 1, end - i - 1));
    for (char& c : name) c = LowerCaseLetter(c);
    return name;
}

bool IsUtf8Name(const std::string& encoding) { return encoding == "utf-8" || encoding == "utf8"; }

// The lines of a text as an editor shows them: CR LF, LF and a CR alone
// each end a line.
std::vector<std::string_view> EditorLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The line number (from 1) of the first row from line index `from` on: the
// first line whose key column begins with a digit; 0 when there is none.
int FirstRowLine(const std::vector<std::string_view>& lines, size_t from) {
    for (size_t i = from; i < lines.size(); ++i)
        if (KeyOfColumn(lines[i].substr(0, lines[i].find(','))).digits != 0) return int(i) + 1;
    return 0;
}

std::string RowsStartLine(int kind) { return std::string("<") + DocumentRowsTag(kind) + ">"; }

}  // namespace

int KindOfRow(std::string_view line) {
    const size_t keyEnd = std::min(line.find(','), line.size());
    const RowKey key = KeyOfColumn(line.substr(0, keyEnd));
    if (key.digits == 0) return FILE_KIND_UNKNOWN;
    const size_t filled = FilledColumns(line);
    const size_t secondEnd = keyEnd < line.size() ? std::min(line.find(',', keyEnd + 1), line.size()) : keyEnd;
    const std::string_view second = keyEnd < line.size() ? line.substr(keyEnd + 1, secondEnd - keyEnd - 1) : "";
    if (filled > HISTORY_TEXT_PAST || IsDate(second)) return FILE_KIND_CALL_HISTORY;
    if (filled <= 1 || key.digits >= 5) return FILE_KIND_UNKNOWN;
    if (key.digits != 3) return FILE_KIND_SPEED_DIAL;
    // Three digits: an extension position, unless the row holds more than
    // an extension row can.
    if (NumberCharacters(second) > EXT_NUMBER_CHARS || filled > EXTENSION_TEXT_UP_TO) return FILE_KIND_SPEED_DIAL;
    return FILE_KIND_EXTENSIONS;
}

HeaderLineKind KindOfHeaderLine(std::string_view line) {
    const bool byteOrderMark = line.starts_with(UTF8_BYTE_ORDER_MARK);
    const std::string_view bare = BareHeaderLine(line);
    for (const KnownHeader& header : KnownHeaders()) {
        if (IsHeaderLine(bare, header.shiftJis)) return {header.kind, byteOrderMark};
        if (IsHeaderLine(bare, header.utf8)) return {header.kind, true};
    }
    return {};
}

int FileKindOfLines(const std::vector<std::string_view>& lines) {
    if (lines.empty()) return FILE_KIND_UNKNOWN;
    if (const int kind = KindOfHeaderLine(lines[0]).kind; kind != FILE_KIND_UNKNOWN) return kind;
    int votes[FILE_KIND_CALL_HISTORY + 1] = {};
    size_t rows = 0;
    for (std::string_view line : lines) {
        const int kind = KindOfRow(line);
        if (kind == FILE_KIND_UNKNOWN) continue;
        ++votes[kind];
        if (++rows == FILE_KIND_ROWS_LOOKED_AT) break;
    }
    int best = FILE_KIND_UNKNOWN;
    bool tie = false;
    for (int kind = FILE_KIND_SPEED_DIAL; kind <= FILE_KIND_CALL_HISTORY; ++kind) {
        if (votes[kind] == 0) continue;
        if (best == FILE_KIND_UNKNOWN || votes[kind] > votes[best]) {
            best = kind;
            tie = false;
        } else if (votes[kind] == votes[best]) {
            tie = true;
        }
    }
    return tie ? FILE_KIND_UNKNOWN : best;
}

std::vector<std::string_view> FirstLinesOf(std::string_view text, size_t count) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (lines.size() < count && start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        if (end > start && text[end - 1] == '\r' && end < text.size()) --end;
        lines.push_back(text.substr(start, end - start));
        start = next;
    }
    return lines;
}

int FileRefusal(int kind, const std::vector<std::string_view>& firstLines, const FileText& text,
                FileReadReport& report) {
    if (EndsLinesInCrAlone(text)) return FILE_READ_CR_LINE_ENDS;
    const int found = FileKindOfLines(firstLines);
    if (found != FILE_KIND_UNKNOWN && found != kind) {
        report.kind = found;
        return FILE_READ_OTHER_KIND;
    }
    bool utf8;
    if (BeginsWithByteOrderMark(text))
        utf8 = true;
    else if (const HeaderLineKind header = firstLines.empty() ? HeaderLineKind() : KindOfHeaderLine(firstLines[0]);
             header.kind != FILE_KIND_UNKNOWN)
        utf8 = header.utf8;
    else
        utf8 = ShapeIsUtf8(text);
    return utf8 ? FILE_READ_NOT_SHIFT_JIS : 0;
}

const char* DocumentRowsTag(int kind) { return kind == FILE_KIND_SPEED_DIAL ? "systan" : "naisen"; }

int DocumentRefusal(int kind, const DocumentFound& found, FileReadReport& report) {
    const std::string ownStart = RowsStartLine(kind);
    if (found.rowsStart.empty() || !found.userLine) return FILE_READ_DOCUMENT_BROKEN;
    if (found.rowsStart != ownStart) {
        report.kind = kind == FILE_KIND_SPEED_DIAL ? FILE_KIND_EXTENSIONS : FILE_KIND_SPEED_DIAL;
        return FILE_READ_OTHER_KIND;
    }
    if (found.read) {
        bool utf8;
        if (found.bytes.starts_with(UTF8_BYTE_ORDER_MARK)) {
            utf8 = true;
        } else if (const std::string declared = DeclaredEncoding(found.bytes); IsUtf8Name(declared)) {
            utf8 = true;
        } else {
            // Read as it declares, or as Shift_JIS: only bytes that are no
            // Shift_JIS at all, and are UTF-8, are UTF-8.
            FileText text;
            text.pieces = {found.bytes};
            text.cut = found.cut;
            utf8 = ShapeIsUtf8(text) && !IsShiftJisText(found.bytes, found.cut);
        }
        if (utf8) return FILE_READ_NOT_SHIFT_JIS;
    }
    // A document cut short before the end of its rows would be read in part
    // by the text converters.
    const std::string closing = std::string("</") + DocumentRowsTag(kind) + ">";
    if (!found.read || found.bytes.find(closing, found.bytes.find(ownStart)) == std::string_view::npos)
        return FILE_READ_DOCUMENT_BROKEN;
    return 0;
}

int DocumentLineOffset(int kind, std::string_view document, std::string_view converted) {
    const std::vector<std::string_view> documentLines = EditorLines(document);
    const std::string ownStart = RowsStartLine(kind);
    const size_t rowsStartAt =
        size_t(std::find(documentLines.begin(), documentLines.end(), ownStart) - documentLines.begin());
    const int documentRow = FirstRowLine(documentLines, rowsStartAt + 1);
    const int dataRow = FirstRowLine(EditorLines(converted), 1);
    return documentRow != 0 && dataRow != 0 ? documentRow - dataRow : 0;
}
