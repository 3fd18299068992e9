#include "phonebook/file_reading.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "engine/code_tables.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/texts.h"
#include "platform/byte_marks.h"
#include "platform/sjis.h"

namespace {

// A header text of the texts table without its CR LF.
std::string_view WithoutLineEnd(std::string_view header) {
    return header.ends_with("\r\n") ? header.substr(0, header.size() - 2) : header;
}

// The texts between the commas of a line.
std::vector<std::string_view> SplitAtCommas(std::string_view line) {
    std::vector<std::string_view> columns;
    for (size_t start = 0;;) {
        const size_t comma = line.find(',', start);
        columns.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return columns;
        start = comma + 1;
    }
}

// The known header lines, each in Shift_JIS and in UTF-8, with their column
// names. The call history's as its export writes it comes before the one
// of the main unit's file, with ASCII slashes.
struct KnownHeader {
    int kind;
    std::string shiftJis;
    std::string utf8;
    std::vector<std::string_view> names, utf8Names;
};

const std::vector<KnownHeader>& KnownHeaders() {
    static const std::vector<KnownHeader> headers = [] {
        std::vector<KnownHeader> known;
        for (auto [kind, text] : {std::pair{FILE_KIND_SPEED_DIAL, SPEED_DIAL_CSV_HEADER},
                                  {FILE_KIND_EXTENSIONS, EXTENSION_CSV_HEADER},
                                  {FILE_KIND_CALL_HISTORY, CALL_HISTORY_EXPORT_CSV_HEADER},
                                  {FILE_KIND_CALL_HISTORY, CALL_HISTORY_CSV_HEADER}}) {
            const std::string header(WithoutLineEnd(text));
            known.push_back({kind, header, Cp932ToUtf8(header), {}, {}});
        }
        for (KnownHeader& header : known) {
            header.names = SplitAtCommas(header.shiftJis);
            header.utf8Names = SplitAtCommas(header.utf8);
        }
        return known;
    }();
    return headers;
}

std::string RowsStartLine(int kind) { return std::string("<") + DocumentRowsTag(kind) + ">"; }

// A line that is the header, or begins with it and has more columns after.
bool IsHeaderLine(std::string_view bare, std::string_view header) {
    return bare.starts_with(header) && (bare.size() == header.size() || bare[header.size()] == ',');
}

// Calls `take` with the place of each byte of a text that holds `value`, in
// order, until it answers false; false when it did. The text is looked at a
// block of BYTE_BLOCK_SIZE bytes at a time (platform/byte_marks.h), its last
// bytes one by one: a row's commas or a file's line ends stand a few bytes
// apart, where a search for each costs more than the bytes it passes over.
template <typename Take>
bool ForEachPlaceOf(std::string_view text, char value, Take take) {
    const char* const bytes = text.data();
    const size_t size = text.size();
    size_t at = 0;
    for (; size - at >= BYTE_BLOCK_SIZE; at += BYTE_BLOCK_SIZE)
        for (auto marks = ByteBlock(bytes + at).Marks(uint8_t(value)); marks != 0; marks &= marks - 1)
            if (!take(at + size_t(std::countr_zero(marks)))) return false;
    for (; at < size; ++at)
        if (bytes[at] == value && !take(at)) return false;
    return true;
}

// The columns of a line, as views: column i, empty for a column the line
// does not have, and the number of commas.
class LineColumns {
public:
    explicit LineColumns(std::string_view line) : m_line(line) {
        size_t commas = 0;
        ForEachPlaceOf(line, ',', [&](size_t at) {
            if (commas < KEPT) m_commaAt[commas] = at;
            ++commas;
            return true;
        });
        m_commas = commas;
    }
    size_t Commas() const { return m_commas; }
    std::string_view Line() const { return m_line; }
    std::string_view operator[](size_t i) const {
        if (i > m_commas || i > KEPT) return {};
        const size_t start = i == 0 ? 0 : m_commaAt[i - 1] + 1;
        size_t end = m_line.size();
        if (i < m_commas) end = i < KEPT ? m_commaAt[i] : m_line.find(',', start);
        return std::string_view(m_line.data() + start, end - start);
    }

private:
    // The columns that the rows' shapes look at.
    static constexpr size_t KEPT = CALL_HISTORY_ROW_COLUMNS;
    std::string_view m_line;
    size_t m_commaAt[KEPT];  // the first m_commas of them set
    size_t m_commas = 0;
};

// A column without the blanks, tabs and CRs around its text.
std::string_view Trimmed(std::string_view column) { return WithoutBlanksAround(column); }

// Whether a column is the header's column `i` (from 0), in either encoding.
bool IsColumnName(const KnownHeader& header, size_t i, std::string_view column) {
    return column == header.names[i] || column == header.utf8Names[i];
}

// Whether a line may be a header line: two or more of its cells, without
// the blanks around them, are column names of a kind (in either encoding,
// quoted or not). Most lines that are no rows hold none, and are passed
// over in one look at each cell.
bool HoldsColumnNames(std::string_view line) {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const KnownHeader& header : KnownHeaders()) {
            all.insert(all.end(), header.names.begin(), header.names.end());
            all.insert(all.end(), header.utf8Names.begin(), header.utf8Names.end());
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    int found = 0;
    for (size_t start = 0; start <= line.size();) {
        size_t end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        std::string_view cell = line.substr(start, end - start);
        if (cell.starts_with(UTF8_BYTE_ORDER_MARK)) cell.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
        while (!cell.empty() && (IsColumnBlank(cell.front()) || cell.front() == '"')) cell.remove_prefix(1);
        while (!cell.empty() && (IsColumnBlank(cell.back()) || cell.back() == '"' || cell.back() == '\r'))
            cell.remove_suffix(1);
        // Every name begins with a byte of a Japanese character.
        if (!cell.empty() && uint8_t(cell[0]) >= 0x80 && std::binary_search(names.begin(), names.end(), cell) &&
            ++found == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// The kind whose column names a line that is no header line holds out of
// the tool's order (of its cells, without the blanks around them, two or
// more names of that kind, more than of any other), and the first of the
// kind's columns that is not where the tool writes it. The call history's
// names are matched against both its header lines, the export's first.
HeaderLineKind MovedColumns(std::string_view bare) {
    std::vector<std::string_view> cells = SplitAtCommas(bare);
    for (std::string_view& cell : cells) cell = Trimmed(cell);
    const KnownHeader* best = nullptr;
    size_t bestNames = 1;
    for (const KnownHeader& header : KnownHeaders()) {
        size_t names = 0;
        for (size_t i = 0; i < header.names.size(); ++i)
            names += std::any_of(cells.begin(), cells.end(),
                                 [&](std::string_view cell) { return IsColumnName(header, i, cell); });
        if (names > bestNames) {
            bestNames = names;
            best = &header;
        }
    }
    HeaderLineKind found;
    if (best == nullptr) return found;
    for (size_t i = 0; i < best->names.size(); ++i) {
        if (i < cells.size() && IsColumnName(*best, i, cells[i])) continue;
        found.moved = best->kind;
        found.column = i + 1;
        found.missing = std::none_of(cells.begin(), cells.end(),
                                     [&](std::string_view cell) { return IsColumnName(*best, i, cell); });
        return found;
    }
    // Every column where the tool writes it, but for blanks around them.
    found.kind = best->kind;
    found.utf8 = best->utf8Names[0] != best->names[0] && cells[0] == best->utf8Names[0];
    return found;
}

// Empty (or blanks), or at most `max` digits.
bool IsEmptyOrDigits(std::string_view column, size_t max) {
    column = Trimmed(column);
    return column.empty() || (column.size() <= max && IsAllDigits(column));
}

// The number characters of a column (engine/code_tables.h).
size_t NumberCharacters(std::string_view column) {
    return size_t(
        std::count_if(column.begin(), column.end(), [](char c) { return NibbleOfNumberChar(uint8_t(c)) != 0; }));
}

// A telephone number as a speed-dial entry holds it: empty, or at most 24
// characters of the number's code.
bool IsTelephoneNumber(std::string_view column) {
    column = Trimmed(column);
    return column.size() <= SD_NUMBER_CHARS && NumberCharacters(column) == column.size();
}

// Only number characters (engine/code_tables.h), blanks around them aside.
bool IsNumberText(std::string_view column) {
    column = Trimmed(column);
    return NumberCharacters(column) == column.size();
}

// A reading as the tool writes one: no double-byte character (a name's
// kanji), only ASCII and half-width kana.
bool IsReadingText(std::string_view column) {
    return std::none_of(column.begin(), column.end(), [](char c) {
        const uint8_t b = uint8_t(c);
        return (b >= 0x80 && b <= 0xA0) || b >= 0xE0;
    });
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

// The columns of a call-history row that only a dated row fills: the
// caller kind (7) and the answered flag (9).
constexpr size_t HISTORY_CALLER_KIND = 6;
constexpr size_t HISTORY_ANSWERED = 8;
// The answerer kind and the group: numbers too.
constexpr size_t HISTORY_ANSWERER_KIND = 11;
constexpr size_t HISTORY_GROUP = 14;

// A call-history row's shape: an item number, the kinds, the answered flag
// and the group numbers where filled, and a date in its second column
// (`dated`: in the form of a date), or an empty date with the columns of a
// history row, of which the caller kind and the answered flag, which only
// a dated row has, are empty. The date is a text of the store's: below the
// history's header line, any text is one.
bool IsCallRow(const LineColumns& columns, bool dated) {
    if (!IsAllDigits(Trimmed(columns[0]))) return false;
    const std::string_view date = Trimmed(columns[1]);
    // A time is no date, in whatever form a spreadsheet wrote either.
    const bool dateFits = date.empty() || (dated ? IsDate(date) : date.find(':') == std::string_view::npos);
    const int odd = (IsEmptyOrDigits(columns[HISTORY_CALLER_KIND], 1) ? 0 : 1) +
                    (IsEmptyOrDigits(columns[HISTORY_ANSWERED], 1) ? 0 : 1) +
                    (IsEmptyOrDigits(columns[HISTORY_ANSWERER_KIND], 1) ? 0 : 1) +
                    (IsEmptyOrDigits(columns[HISTORY_GROUP], 2) ? 0 : 1) + (dateFits ? 0 : 1);
    // Under the kind's header line, one value that the export never writes
    // in its column is told and its row read; a column moved in the rows
    // puts two or more out of place.
    if (odd > (dated ? 0 : 1)) return false;
    if (!date.empty()) return true;
    return columns.Commas() + 1 >= CALL_HISTORY_ROW_COLUMNS && Trimmed(columns[HISTORY_CALLER_KIND]).empty() &&
           Trimmed(columns[HISTORY_ANSWERED]).empty();
}

// The shape of a row of each kind, as the head tells it.
bool CanBeRowOfColumns(int kind, const LineColumns& columns) {
    const RowKey key = KeyOfColumn(columns[0]);
    if (key.digits == 0) return false;
    switch (kind) {
        case FILE_KIND_SPEED_DIAL: {
            // An outside-line group is one digit, where a row has one.
            return key.whole && IsTelephoneNumber(columns[1]) && IsReadingText(columns[3]) &&
                   IsEmptyOrDigits(columns[4], 3) && IsEmptyOrDigits(columns[5], 2) && IsEmptyOrDigits(columns[6], 1);
        }
        case FILE_KIND_EXTENSIONS:
            return key.whole && key.digits == 3 && IsNumberText(columns[1]) &&
                   NumberCharacters(columns[1]) <= EXT_NUMBER_CHARS && IsReadingText(columns[3]);
        case FILE_KIND_CALL_HISTORY: return IsCallRow(columns, true);
        default: return false;
    }
}

// True when a row holds only what the extension book's rows hold: a
// three-digit position alone in its column, at most four number characters
// and nothing filled past the fourth column. No phone-book row needs to be
// such a row: a phone-book key has four digits, and an entry with a number
// has its usage and group.
bool IsPlainExtensionRowOfColumns(const LineColumns& columns) {
    const RowKey key = KeyOfColumn(columns[0]);
    return key.whole && key.digits == 3 && NumberCharacters(columns[1]) <= EXT_NUMBER_CHARS &&
           FirstColumnWithTextPast(columns.Line(), EXTENSION_ROW_COLUMNS) == 0;
}

// The encoding found by the bytes' shape: well-formed UTF-8 (platform/sjis.h).
// The file's end, as a read limit, cuts no sequence.
bool ShapeIsUtf8(const FileText& text) {
    Utf8Finder finder;
    for (size_t i = 0; i < text.pieces.size(); ++i) {
        const bool last = i + 1 == text.pieces.size();
        finder.Add(text.pieces[i]);
        if (text.lines) finder.EndPiece(text.pieces[i].size() >= text.lineLimit || last);
    }
    if (!text.lines) finder.EndPiece(true);
    return finder.IsUtf8();
}

// Calls `take` with each piece of a text and whether a character may be cut
// at its end: a read limit's or the file's end cuts none (FileText).
template <typename Take>
void ForEachPiece(const FileText& text, Take take) {
    for (size_t i = 0; i < text.pieces.size(); ++i) {
        const bool last = i + 1 == text.pieces.size();
        take(text.pieces[i], last || (text.lines && text.pieces[i].size() >= text.lineLimit));
    }
}

// ISO-2022-JP ("JIS"): an escape sequence that switches to a set of
// two-byte characters (ESC "$" followed by "B", "@" or "(") and no byte from
// 0x80 up. Shift_JIS text of Japanese holds bytes from 0x80 up, and no name
// the tool keeps holds an escape.
bool IsIso2022JpText(const FileText& text) {
    bool escape = false, eightBit = false;
    ForEachPiece(text, [&](std::string_view piece, bool) {
        for (size_t at = piece.find('\x1B'); at != std::string_view::npos && !escape; at = piece.find('\x1B', at + 1))
            escape = at + 2 < piece.size() && piece[at + 1] == '$' &&
                     (piece[at + 2] == 'B' || piece[at + 2] == '@' || piece[at + 2] == '(');
    });
    if (!escape) return false;
    ForEachPiece(text, [&](std::string_view piece, bool) {
        eightBit = eightBit || std::any_of(piece.begin(), piece.end(), [](char c) { return uint8_t(c) >= 0x80; });
    });
    return !eightBit;
}

// What the bytes from 0x80 up of a text form as EUC-JP: whether each is in
// a character of it (two bytes of 0xA1-0xFE; 0x8E and a half-width
// katakana; 0x8F and two bytes of 0xA1-0xFE), whether there is one, and
// whether a character of two bytes of 0xA1-0xFE holds one from 0xE0 up,
// which the half-width katakana of Shift_JIS (0xA1-0xDF), pairing up into
// such characters, cannot give. (The Shift_JIS kanji whose lead is 0x8E or
// 0x8F often form EUC-JP's characters of 0x8E and 0x8F with a katakana.)
struct EucJpShape {
    bool wellFormed = true;
    bool characters = false;
    bool beyondKatakana = false;
};
EucJpShape EucJpShapeOf(const FileText& text) {
    EucJpShape shape;
    const auto inRange = [](uint8_t c, uint8_t low, uint8_t high) { return c >= low && c <= high; };
    ForEachPiece(text, [&](std::string_view piece, bool cut) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
        for (size_t i = 0; i < piece.size() && shape.wellFormed;) {
            const uint8_t c = bytes[i];
            if (c < 0x80) {
                ++i;
                continue;
            }
            const size_t size = c == 0x8F ? 3 : 2;
            if (c != 0x8E && c != 0x8F && !inRange(c, 0xA1, 0xFE)) {
                shape.wellFormed = false;
                break;
            }
            if (i + size > piece.size()) {
                shape.wellFormed = cut;
                break;
            }
            for (size_t k = 1; k < size; ++k) {
                const uint8_t next = bytes[i + k];
                shape.wellFormed =
                    shape.wellFormed && (c == 0x8E ? IsHalfWidthKatakana(next) : inRange(next, 0xA1, 0xFE));
            }
            shape.beyondKatakana =
                shape.beyondKatakana || (size == 2 && c != 0x8E && (c >= 0xE0 || bytes[i + 1] >= 0xE0));
            shape.characters = true;
            i += size;
        }
    });
    return shape;
}

// True when every piece is Shift_JIS as code page 932 reads it.
bool IsShiftJis(const FileText& text) {
    bool shiftJis = true;
    ForEachPiece(text, [&](std::string_view piece, bool cut) { shiftJis = shiftJis && IsShiftJisText(piece, cut); });
    return shiftJis;
}

// The characters that Windows-1252 reads the bytes 0x80-0x9F as; 0 where it
// has none (0x81, 0x8D, 0x8F, 0x90, 0x9D), which Windows reads as the
// control characters U+0081... as Latin-1 does.
constexpr char16_t WINDOWS_1252_HIGH[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte that a character of a single-byte reading stands for: U+0080-
// U+00FF the byte of its number (Latin-1), a character of Windows-1252's
// 0x80-0x9F that byte (`windows` set); -1 for any other character.
int ByteOfReading(char32_t c, bool& windows) {
    if (c >= 0x80 && c <= 0xFF) return int(c);
    for (int b = 0; b < 32; ++b) {
        if (WINDOWS_1252_HIGH[b] != 0 && WINDOWS_1252_HIGH[b] == c) {
            windows = true;
            return 0x80 + b;
        }
    }
    return -1;
}

// The character of the UTF-8 sequence of two or three bytes at `i`, and its
// length; a length of 0 for what is no such sequence, or one that the
// piece's end cuts.
struct Utf8Character {
    char32_t c = 0;
    size_t length = 0;
};
Utf8Character Utf8CharacterAt(std::string_view piece, size_t i) {
    const auto follows = [&](size_t at) { return at < piece.size() && (uint8_t(piece[at]) & 0xC0) == 0x80; };
    const uint8_t lead = uint8_t(piece[i]);
    if (lead >= 0xC2 && lead <= 0xDF && follows(i + 1))
        return {char32_t(((lead & 0x1F) << 6) | (uint8_t(piece[i + 1]) & 0x3F)), 2};
    if (lead >= 0xE0 && lead <= 0xEF && follows(i + 1) && follows(i + 2)) {
        const char32_t c =
            char32_t(((lead & 0x0F) << 12) | ((uint8_t(piece[i + 1]) & 0x3F) << 6) | (uint8_t(piece[i + 2]) & 0x3F));
        if (c >= 0x800) return {c, 3};
    }
    return {};
}

// UTF-8 made of Shift_JIS text that an editor read as Latin-1 (ISO-8859-1)
// or as Windows-1252 and saved again: well-formed UTF-8 whose characters
// from U+0080 up are all those that the reading gives the bytes 0x80-0xFF
// (U+0080-U+00FF; for Windows-1252 its characters of 0x80-0x9F too), the
// bytes that they stand for forming Shift_JIS text with a double-byte
// character whose lead is 0x81-0x9F (the kana and the common kanji have
// such leads). The reading is Windows-1252's when a character of its own
// stands among them.
std::optional<OtherEncoding> Utf8OfSingleByteReading(const FileText& text) {
    bool reading = true, lead = false, windows = false, any = false;
    // Walks a piece's characters, putting the bytes that they stand for into
    // `bytes` where given: false at a character that no reading gives.
    const auto walk = [&](std::string_view piece, bool cut, std::string* bytes) {
        for (size_t i = 0; i < piece.size(); ++i) {
            const uint8_t c = uint8_t(piece[i]);
            if (c < 0x80) {
                if (bytes) *bytes += char(c);
                continue;
            }
            const Utf8Character character = Utf8CharacterAt(piece, i);
            // A sequence that the piece's end cuts ends the piece.
            if (character.length == 0 && cut && piece.size() - i < 3) break;
            // A byte order mark, which the editor put in, stands for none.
            if (character.c == 0xFEFF) {
                i += character.length - 1;
                continue;
            }
            const int byte = character.length == 0 ? -1 : ByteOfReading(character.c, windows);
            if (byte < 0) return false;
            lead = lead || (byte >= 0x81 && byte <= 0x9F);
            any = true;
            if (bytes) *bytes += char(byte);
            i += character.length - 1;
        }
        return true;
    };
    // The characters first, without a copy: most texts fail at once.
    ForEachPiece(text, [&](std::string_view piece, bool cut) { reading = reading && walk(piece, cut, nullptr); });
    if (!reading || !any || !lead) return std::nullopt;
    // The bytes that the characters stand for.
    bool shiftJis = true;
    ForEachPiece(text, [&](std::string_view piece, bool cut) {
        std::string bytes;
        walk(piece, cut, &bytes);
        shiftJis = shiftJis && IsShiftJisText(bytes, cut);
    });
    if (!shiftJis) return std::nullopt;
    return windows ? OtherEncoding::Utf8OfWindows1252 : OtherEncoding::Utf8OfLatin1;
}

// The encoding of a file found in UTF-8: UTF-8 of a single-byte reading of
// Shift_JIS text where its characters are those of one
// (Utf8OfSingleByteReading), else UTF-8 as such.
OtherEncoding Utf8EncodingOf(const FileText& text) {
    return Utf8OfSingleByteReading(text).value_or(OtherEncoding::Utf8);
}

// True when a document's rows hold a reading (their fourth column) with a
// byte from 0x80 up that is no half-width katakana: no reading that the
// tool keeps holds one, while EUC-JP and UTF-8 write the half-width
// katakana with such bytes.
bool RowsHoldForeignReadings(std::string_view document) {
    for (size_t start = 0; start < document.size();) {
        size_t end = document.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = document.size();
        const std::string_view line = document.substr(start, end - start);
        start = end + 1;
        if (line.empty() || !IsDigit(line[0])) continue;
        const LineColumns columns(line);
        for (char c : columns[3])
            if (uint8_t(c) >= 0x80 && !IsHalfWidthKatakana(uint8_t(c))) return true;
    }
    return false;
}

// The encoding other than Shift_JIS that a text's bytes show where no
// header line or declaration tells one: ISO-2022-JP by its escapes; EUC-JP
// when every byte from 0x80 up is in a character of it and one of them holds
// a byte that Shift_JIS's half-width katakana do not pair into, or the text
// is no Shift_JIS at all; UTF-8 of a Latin-1 or Windows-1252 reading
// (Utf8OfSingleByteReading). A
// document (`document`: its bytes) is the tool's own where its bytes are
// Shift_JIS and its readings are as the tool keeps them
// (RowsHoldForeignReadings): its names may form anything.
std::optional<OtherEncoding> EncodingByShape(const FileText& text, const std::string_view* document) {
    if (IsIso2022JpText(text)) return OtherEncoding::Iso2022Jp;
    std::optional<OtherEncoding> found;
    const EucJpShape euc = EucJpShapeOf(text);
    if (euc.wellFormed && euc.characters && (document || euc.beyondKatakana || !IsShiftJis(text)))
        found = OtherEncoding::EucJp;
    else
        found = Utf8OfSingleByteReading(text);
    if (found && document && IsShiftJis(text) && !RowsHoldForeignReadings(*document)) return std::nullopt;
    return found;
}

// True when one of the lines is a header line that the rules know, its
// columns in the tool's order or not. A row is none.
bool HoldsKnownHeaderLine(const std::vector<std::string_view>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](std::string_view line) {
        if (KeyOfLine(line).digits != 0) return false;
        const HeaderLineKind header = KindOfHeaderLine(line);
        return header.kind != FILE_KIND_UNKNOWN || header.moved != FILE_KIND_UNKNOWN;
    });
}

bool BeginsWithByteOrderMark(const FileText& text) {
    for (std::string_view piece : text.pieces)
        if (!piece.empty()) return piece.starts_with(UTF8_BYTE_ORDER_MARK);
    return false;
}

// A text saved in UTF-16: a UTF-16 byte order mark at its start, or a NUL
// byte in the lines looked at.
bool IsUtf16(const CsvFileFound& found) {
    for (std::string_view piece : found.text.pieces) {
        if (piece.empty()) continue;
        if (piece.starts_with("\xFF\xFE") || piece.starts_with("\xFE\xFF")) return true;
        break;
    }
    return std::any_of(found.firstLines.begin(), found.firstLines.end(),
                       [](std::string_view line) { return line.find('\0') != std::string_view::npos; });
}

// True when a row's key and its comma begin the text: one to four digits,
// then ",".
bool BeginsWithKeyAndComma(std::string_view text) {
    size_t digits = 0;
    while (digits < text.size() && digits <= 4 && IsDigit(text[digits])) ++digits;
    return digits >= 1 && digits <= 4 && digits < text.size() && text[digits] == ',';
}

// A text whose lines end in CR alone: more rows begin after a CR alone (a
// row's key and its comma after it) than an LF ends lines, as in a CR-only
// file with a row or two that an LF ends appended to it. A CR before an
// LF, or before another CR, belongs to a line end; one inside a text (a
// quoted cell's) begins no row.
bool EndsLinesInCrAlone(const FileText& text) {
    size_t rowsAfterCr = 0;
    for (const std::string_view piece : text.pieces) {
        if (piece.empty()) continue;
        const char* const end = piece.data() + piece.size();
        for (const char* at = piece.data(); (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at))));) {
            ++at;
            if (at < end && IsDigit(*at) && BeginsWithKeyAndComma(std::string_view(at, size_t(end - at))))
                ++rowsAfterCr;
        }
    }
    // The line ends are counted only where a row begins after a CR alone: in
    // most files none does.
    if (rowsAfterCr == 0) return false;
    size_t lineEnds = 0;
    for (size_t i = 0; i < text.pieces.size(); ++i) {
        const std::string_view piece = text.pieces[i];
        lineEnds +=
            text.lines ? (i + 1 < text.pieces.size() ? 1 : 0) : size_t(std::count(piece.begin(), piece.end(), '\n'));
    }
    return rowsAfterCr > lineEnds;
}

// Whether the values of the rows among the lines are not separated by
// commas: of the rows that hold more than their key, more hold no comma
// than hold one. `separator` then receives what most of those stand after
// their keys' digits: a tab, ';', '|' or ' ' (blanks, as columns aligned
// with blanks), 0 for any other character.
bool NotSeparatedByCommas(const std::vector<std::string_view>& lines, char& separator) {
    static constexpr char NAMED[] = {'\t', ';', '|', ' '};
    int withComma = 0, without = 0;
    int named[std::size(NAMED) + 1] = {};  // the last for any other character
    for (std::string_view line : lines) {
        const RowKey key = KeyOfLine(line);
        if (key.digits == 0) continue;
        if (line.find(',') != std::string_view::npos) {
            ++withComma;
            continue;
        }
        if (key.whole) continue;  // a key alone tells nothing
        ++without;
        size_t i = line.find_first_not_of(" \t");
        while (i < line.size() && IsDigit(line[i])) ++i;
        const size_t digitsEnd = i;
        while (i < line.size() && line[i] == ' ') ++i;
        const char after = i < line.size() ? line[i] : '\0';
        size_t which = std::find(std::begin(NAMED), std::end(NAMED) - 1, after) - std::begin(NAMED);
        if (which == std::size(NAMED) - 1 && i == digitsEnd) which = std::size(NAMED);  // no blank either
        ++named[which];
    }
    if (without <= withComma) return false;
    const size_t most = size_t(std::max_element(std::begin(named), std::end(named)) - std::begin(named));
    separator = most < std::size(NAMED) ? NAMED[most] : '\0';
    return true;
}

// The kind of a document whose rows' start line ("<systan>", "<naisen>")
// is among the lines; FILE_KIND_UNKNOWN when none is.
int DocumentKindOfLines(const std::vector<std::string_view>& lines) {
    static const std::string starts[] = {RowsStartLine(FILE_KIND_SPEED_DIAL), RowsStartLine(FILE_KIND_EXTENSIONS)};
    for (std::string_view line : lines) {
        // Every start line begins with "<", which no row does.
        if (!line.starts_with('<')) continue;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == starts[0]) return FILE_KIND_SPEED_DIAL;
        if (line == starts[1]) return FILE_KIND_EXTENSIONS;
    }
    return FILE_KIND_UNKNOWN;
}

template <typename Sink>
QuotedColumns ScanColumns(std::string_view line, bool continued, Sink& sink);

// A line as its shape is judged: its quoted columns unquoted, a comma
// inside one of them a blank (so that the columns stay where they are),
// into `scratch`; the line itself where it holds no quote.
std::string_view ShapeOfLine(std::string_view line, std::string& scratch) {
    if (line.find('"') == std::string_view::npos) return line;
    struct Shape {
        std::string& out;
        void Char(char c) { out += c == ',' ? ' ' : c; }
        void Comma() { out += ','; }
        void Quoted() {}
    } sink{scratch};
    scratch.clear();
    return ScanColumns(line, false, sink).open ? line : std::string_view(scratch);
}

// The lines of a file sorted out for the proof of its kind, the rows' shapes
// judged as rows of `kind`. Lines that are no rows (empty or cleared lines,
// a title) and header records' lines, wherever they stand, prove nothing;
// the header line is the first line above the first row that names a
// kind's columns; a kind's header line below the rows (`sort` puts it
// there) names that kind too; a line that holds a kind's column names out
// of the tool's order, wherever it stands, is a header line with columns
// moved. Of the rows, those that hold more than their key vote: how many
// can be rows of each kind, how many are plain extension rows, and, of
// those that hold text past the last column of `kind`'s row, how many, and
// which of the kind's columns all of them leave empty.
struct SortedLines {
    HeaderLineKind header;
    bool otherLineAbove = false;    // a line above the rows that is no header line nor record
    int below = FILE_KIND_UNKNOWN;  // the kind of a header line below the first row
    HeaderLineKind moved;
    int rows = 0;
    int can[FILE_KIND_CALL_HISTORY + 1] = {};
    int plainExtension = 0;
    int callRows = 0;  // rows of a call whatever their date holds
    // Rows with their kind's commas that hold no value in the columns
    // after the key (an empty slot's row).
    int valueless = 0;
};

// The kind that names the rows: the header line's, else a document's rows
// start line among the first lines (`documentKind`).
int NamedKind(const SortedLines& sorted, int documentKind) {
    return sorted.header.kind != FILE_KIND_UNKNOWN ? sorted.header.kind : documentKind;
}

// Under the call history's header line, a row of a call counts for the
// kind whatever its date holds.
bool VotesAsCallRow(int kind, bool headerAbove) { return headerAbove && kind == FILE_KIND_CALL_HISTORY; }

// The rows that can be rows of `kind`, as the vote counts them.
int CanOfVote(int kind, bool headerAbove, const SortedLines& sorted) {
    return VotesAsCallRow(kind, headerAbove) ? sorted.callRows : sorted.can[kind];
}

// The rows' vote on a file read as `kind`, with the kind's header line above
// them or without (`headerAbove`): they refuse it when more of those that
// vote cannot be rows of the kind than can; without the header line, also
// when they are all plain extension rows read as a phone book, or when none
// votes and some have the commas of a row without its values.
bool RowsRefuse(int kind, bool headerAbove, const SortedLines& sorted) {
    const int can = CanOfVote(kind, headerAbove, sorted);
    if (headerAbove) return sorted.rows - can > can;
    if (sorted.rows == 0) return sorted.valueless > 0;
    return sorted.rows - can > can || (kind == FILE_KIND_SPEED_DIAL && sorted.plainExtension == sorted.rows);
}

// True when RowsRefuse answers the same however the `left` lines still to
// come vote: each adds at most one to the rows and one to those that can be
// the kind's, and none adds a plain extension row without adding a row. It
// refuses whatever comes when, were every line left a row of the kind, the
// rows that cannot be would still outnumber those that can; it reads
// whatever comes when, were every line left a row of no kind, they would
// not, and the kind's header line stands above the rows or the rows that
// voted are not all plain extension rows.
bool VoteDecided(int kind, bool headerAbove, const SortedLines& sorted, size_t left) {
    const int64_t rows = sorted.rows, can = CanOfVote(kind, headerAbove, sorted), more = int64_t(left);
    if (rows - 2 * can > more) return true;
    if (rows + more > 2 * can) return false;
    return headerAbove || (rows > 0 && !(kind == FILE_KIND_SPEED_DIAL && sorted.plainExtension == sorted.rows));
}

// True when a row (its key before `comma`) gives a value in one of the three
// columns after its key, where every kind's row carries its values: some
// character there is neither a comma nor a blank, tab or CR.
bool GivesValueAfterKey(std::string_view shape, size_t comma) {
    const char* const bytes = shape.data();
    int commas = 0;
    for (size_t i = comma + 1, size = shape.size(); i < size; ++i) {
        const char c = bytes[i];
        if (c == ',') {
            if (++commas == 3) return false;
        } else if (!IsColumnBlank(c) && c != '\r') {
            return true;
        }
    }
    return false;
}

// The vote that CsvFileRefusal asks of the rows, on a file read as `kind`:
// only what RowsRefuse looks at is counted, and the rows are judged only
// until the vote is decided (VoteDecided). `documentKind` as NamedKind
// takes it.
struct RowsVote {
    int kind;
    int documentKind;
};

// The lines sorted out: without a vote, every row judged as a row of every
// kind (what a refusal's report tells); with one, only as the vote needs.
SortedLines SortLines(const std::vector<std::string_view>& lines, const RowsVote* vote = nullptr) {
    SortedLines sorted;
    bool aboveRows = true;
    // Whether the rows are still judged; after the vote is decided, a line is
    // only looked at for the header lines that it may be.
    bool judging = true;
    bool headerAbove = false;  // with a vote: the kind's header line stands above the rows
    std::string scratch;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (i == 0 && line.starts_with(UTF8_BYTE_ORDER_MARK)) line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
        // A row no longer judged is passed over where its key begins it.
        if (!judging && !line.empty() && IsDigit(line[0])) continue;
        if (IsHeaderRecordLine(line)) continue;
        const std::string_view shape = ShapeOfLine(line, scratch);
        const size_t comma = shape.find(',');
        const std::string_view first = shape.substr(0, comma);
        // A row's key: its first column begins, after blanks, with a digit
        // (KeyOfColumn); most rows begin with it.
        if ((first.empty() || !IsDigit(first[0])) && KeyOfColumn(first).digits == 0) {
            if (WithoutEmptyColumnsAtEnd(shape).empty()) continue;
            const HeaderLineKind named = HoldsColumnNames(line) ? KindOfHeaderLine(lines[i]) : HeaderLineKind();
            if (named.moved != FILE_KIND_UNKNOWN && sorted.moved.moved == FILE_KIND_UNKNOWN) sorted.moved = named;
            if (aboveRows && sorted.header.kind == FILE_KIND_UNKNOWN && sorted.header.moved == FILE_KIND_UNKNOWN) {
                if (named.kind != FILE_KIND_UNKNOWN || named.moved != FILE_KIND_UNKNOWN)
                    sorted.header = named;
                else
                    sorted.otherLineAbove = true;
            } else if (!aboveRows && named.kind != FILE_KIND_UNKNOWN && sorted.below == FILE_KIND_UNKNOWN) {
                sorted.below = named.kind;
            }
            // A row whose key moved out of its place is a row of no kind.
            if (judging && named.kind == FILE_KIND_UNKNOWN && named.moved == FILE_KIND_UNKNOWN &&
                IsRowWithoutKey(shape))
                ++sorted.rows;
            continue;
        }
        // The header line above the rows is known from the first row on.
        if (aboveRows) headerAbove = vote && NamedKind(sorted, vote->documentKind) == vote->kind;
        aboveRows = false;
        if (!judging) continue;
        // A key alone is no row of any kind; a row that gives no value in
        // the three columns after its key, where every kind's row carries
        // its values, tells nothing of its kind.
        if (comma == std::string_view::npos) continue;
        if (!GivesValueAfterKey(shape, comma)) {
            ++sorted.valueless;
            continue;
        }
        const LineColumns columns(shape);
        ++sorted.rows;
        if (vote) {
            const int kind = vote->kind;
            if (VotesAsCallRow(kind, headerAbove))
                sorted.callRows += IsCallRow(columns, false) ? 1 : 0;
            else
                sorted.can[kind] += CanBeRowOfColumns(kind, columns) ? 1 : 0;
            // Once one row is not, the rows are not all plain extension
            // rows, whatever follows.
            if (kind == FILE_KIND_SPEED_DIAL && !headerAbove && sorted.plainExtension == sorted.rows - 1)
                sorted.plainExtension += IsPlainExtensionRowOfColumns(columns) ? 1 : 0;
            // Once decided, the vote stays so over the lines after.
            judging = !VoteDecided(kind, headerAbove, sorted, lines.size() - i - 1);
            continue;
        }
        for (int k = FILE_KIND_SPEED_DIAL; k <= FILE_KIND_CALL_HISTORY; ++k)
            sorted.can[k] += CanBeRowOfColumns(k, columns) ? 1 : 0;
        sorted.plainExtension += IsPlainExtensionRowOfColumns(columns) ? 1 : 0;
        sorted.callRows += IsCallRow(columns, false) ? 1 : 0;
    }
    return sorted;
}

// Of rows that cannot be rows of `kind`, the kind that the most of them can
// be rows of (FILE_KIND_UNKNOWN when they can be none). Where rows can be
// rows of two kinds as many times, the narrower kind tells more: an
// extension row is a phone-book row too.
int LookalikeOf(int kind, const SortedLines& sorted) {
    int best = 0, lookalike = FILE_KIND_UNKNOWN;
    for (int k : {FILE_KIND_EXTENSIONS, FILE_KIND_CALL_HISTORY, FILE_KIND_SPEED_DIAL}) {
        if (k != kind && sorted.can[k] > best) {
            best = sorted.can[k];
            lookalike = k;
        }
    }
    return lookalike;
}

// A byte that XML takes as white space.
constexpr bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding a document declares: "" when it declares none. The
// declaration is read as XML writes it: white space, line ends among it,
// may stand around the "=".
std::string DeclaredEncoding(std::string_view document) {
    if (document.starts_with(UTF8_BYTE_ORDER_MARK)) document.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    if (!document.starts_with("<?xml")) return {};
    const std::string_view declaration = document.substr(0, document.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t i = at + std::strlen("encoding");
    while (i < declaration.size() && IsXmlSpace(declaration[i])) ++i;
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    while (i < declaration.size() && IsXmlSpace(declaration[i])) ++i;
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
        if (KeyOfLine(lines[i]).digits != 0) return int(i) + 1;
    return 0;
}

// The first line of a text (without its LF and a CR before it), and whether
// an LF ends it.
struct FirstLine {
    std::string_view text;
    bool ended = false;
    size_t next = 0;  // where the text after its LF begins
};
FirstLine FirstLineOf(std::string_view bytes) {
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return {bytes, false, bytes.size()};
    return {WithoutCrsAtEnd(bytes.substr(0, lf)), true, lf + 1};
}

}  // namespace

size_t FirstColumnWithTextPast(std::string_view line, size_t count) {
    size_t column = 1, i = 0;
    for (; i < line.size() && column <= count; ++i)
        if (line[i] == ',') ++column;
    if (column <= count) return 0;
    for (bool text = false; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            if (text) return column;
            ++column;
        } else if (!IsColumnBlank(line[i]) && line[i] != '\r') {
            text = true;
        }
    }
    return 0;
}

bool IsHeaderRecordAsWritten(std::string_view line) {
    if (line.size() != USER_HEADER_RECORD_SIZE - 2) return false;
    return std::all_of(std::begin(USER_HEADER_RECORD_COMMAS), std::end(USER_HEADER_RECORD_COMMAS),
                       [line](size_t at) { return line[at] == ','; });
}

namespace {

// The one reading of a line's quoted columns: gives `sink` each byte of the
// columns' contents (Char), each comma between columns (Comma) and the
// start of each quoted column (Quoted). With
// `continued`, the line goes on with a column that the line before left
// open, whose text up to its closing quote belongs to the line before and
// is not given.
template <typename Sink>
QuotedColumns ScanColumns(std::string_view line, bool continued, Sink& sink) {
    QuotedColumns found;
    found.quoted = continued;
    bool inside = continued;   // within a quoted column
    bool carried = continued;  // that column began on a line before
    bool columnStart = !continued;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inside) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    if (!carried) sink.Char('"');
                    ++i;
                } else {
                    // The quote that ends a column that began on a line
                    // before closes it only when a comma or the line's end
                    // follows, as a spreadsheet writes it.
                    if (carried && i + 1 < line.size() && line[i + 1] != ',') found.strayClose = true;
                    inside = carried = false;
                }
                continue;
            }
            if (carried) continue;
            if (c == ',') found.holdsComma = true;
            sink.Char(c);
            continue;
        }
        if (columnStart && c == '"') {
            inside = found.quoted = true;
            columnStart = false;
            sink.Quoted();
            continue;
        }
        columnStart = c == ',';
        if (columnStart)
            sink.Comma();
        else
            sink.Char(c);
    }
    found.open = inside;
    return found;
}

}  // namespace

QuotedColumns UnquoteColumns(std::string_view line, std::string& out, bool continued) {
    if (!continued && line.find('"') == std::string_view::npos) return {};
    struct Line {
        std::string& out;
        void Char(char c) { out += c; }
        void Comma() { out += ','; }
        void Quoted() {}
    } sink{out};
    out.clear();
    out.reserve(line.size());
    return ScanColumns(line, continued, sink);
}

QuotedColumns SplitColumns(std::string_view line, std::vector<std::string>& columns, std::vector<bool>* quoted) {
    struct Columns {
        std::vector<std::string>& columns;
        std::vector<bool>* quoted;
        void Char(char c) { columns.back() += c; }
        void Comma() {
            columns.emplace_back();
            if (quoted) quoted->push_back(false);
        }
        void Quoted() {
            if (quoted) quoted->back() = true;
        }
    } sink{columns, quoted};
    columns.assign(1, std::string());
    if (quoted) quoted->assign(1, false);
    return ScanColumns(line, false, sink);
}

std::string HeaderRecordFields(std::string_view line) {
    if (IsHeaderRecordAsWritten(line)) return std::string(line);
    std::string unquoted;
    const QuotedColumns quoting = UnquoteColumns(line, unquoted);
    return quoting.quoted && !quoting.open ? unquoted : std::string(line);
}

bool IsHeaderRecordLine(std::string_view line) {
    // Most lines are rows, whose key has at most four digits.
    if (line.size() > 4 && IsDigit(line[4])) {
        if (line[0] != '2') return false;
    } else if (!line.empty() && IsDigit(line[0])) {
        return false;
    }
    if (line.starts_with(UTF8_BYTE_ORDER_MARK)) line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    if (line.starts_with('"')) line.remove_prefix(1);
    std::string_view first = line.substr(0, line.find(','));
    if (first.ends_with('"')) first.remove_suffix(1);
    first = Trimmed(first);
    return first.size() == 12 && first[0] == '2' && IsAllDigits(first);
}

bool IsRowWithoutKey(std::string_view line) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || !Trimmed(line.substr(0, comma)).empty()) return false;
    const std::string_view rest = line.substr(comma + 1);
    return std::any_of(rest.begin(), rest.end(), [](char c) { return c != ',' && !IsColumnBlank(c) && c != '\r'; }) &&
           !IsHeaderRecordLine(line);
}

std::string_view KindHeaderLine(int kind) {
    for (const KnownHeader& header : KnownHeaders())
        if (header.kind == kind) return header.shiftJis;
    return {};
}

std::string_view KindColumnName(int kind, size_t column) {
    for (const KnownHeader& header : KnownHeaders())
        if (header.kind == kind) return column >= 1 && column <= header.names.size() ? header.names[column - 1] : "";
    return {};
}

HeaderLineKind KindOfHeaderLine(std::string_view line) {
    const bool byteOrderMark = line.starts_with(UTF8_BYTE_ORDER_MARK);
    if (byteOrderMark) line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    std::string unquoted;
    if (UnquoteColumns(line, unquoted).quoted) line = unquoted;
    const std::string_view bare = WithoutEmptyColumnsAtEnd(line);
    for (const KnownHeader& header : KnownHeaders()) {
        if (IsHeaderLine(bare, header.shiftJis)) return {header.kind, byteOrderMark};
        if (IsHeaderLine(bare, header.utf8)) return {header.kind, true};
    }
    HeaderLineKind moved = MovedColumns(bare);
    moved.utf8 = moved.utf8 || byteOrderMark;
    return moved;
}

std::vector<std::string_view> FirstLinesOf(std::string_view text, size_t count) {
    std::vector<std::string_view> lines;
    if (count == 0) return lines;
    size_t start = 0;
    const bool more = ForEachPlaceOf(text, '\n', [&](size_t lf) {
        lines.push_back(WithoutCrsAtEnd(text.substr(start, lf - start)));
        start = lf + 1;
        return lines.size() < count;
    });
    if (more && start < text.size()) lines.push_back(WithoutCrsAtEnd(text.substr(start)));
    return lines;
}

DataFileFound FindInDataFile(std::string_view bytes, size_t streamLimit) {
    DataFileFound found;
    const std::string_view head = bytes.substr(0, USER_HEADER_RECORD_SIZE);
    found.hasHeader = BeginsHeaderRecord(head);
    if (found.hasHeader) {
        const FirstLine first = FirstLineOf(bytes);
        const std::string record = HeaderRecordFields(first.text);
        if (first.ended && first.next <= USER_HEADER_RECORD_SIZE) {
            // A line that ends within the record's bytes.
            found.headerLine = record;
            found.streamStart = first.next;
            found.firstLine = 2;
        } else if (first.ended && WithoutEmptyColumnsAtEnd(record).size() <= USER_HEADER_RECORD_SIZE) {
            // Longer only for a spreadsheet's padding or quotes.
            found.headerLine = WithoutEmptyColumnsAtEnd(record);
            found.streamStart = first.next;
            found.firstLine = 2;
        } else {
            found.headerLine = head;
            found.streamStart = head.size();
        }
    }
    found.streamEnd = found.streamStart + std::min(bytes.size() - found.streamStart, streamLimit);
    found.csv.text.pieces = {bytes.substr(0, found.streamEnd)};
    std::vector<std::string_view>& lines = found.csv.lines;
    lines = FirstLinesOf(bytes.substr(found.streamStart, found.streamEnd - found.streamStart), SIZE_MAX);
    // A stream that begins inside the header record's line (a converted
    // document's USER line, which its CSV header line follows) begins with
    // the rest of that line, which is no line of its own to judge.
    if (found.hasHeader && found.firstLine == 1 && !lines.empty()) lines.erase(lines.begin());
    found.csv.firstLines.assign(lines.begin(), lines.begin() + std::min(lines.size(), FILE_LINES_LOOKED_AT));
    // A header record below the first line (under a title, or sorted among
    // the rows) gives the fields when the first line is none.
    if (!found.hasHeader) {
        const auto record = std::find_if(lines.begin(), lines.end(), IsHeaderRecordLine);
        if (record != lines.end()) {
            found.fieldsBelow = true;
            found.headerLine = HeaderRecordFields(*record);
        }
    }
    return found;
}

int CsvFileRefusal(int kind, const CsvFileFound& found, FileReadReport& report) {
    report.readAs = kind;
    if (IsUtf16(found)) return FILE_READ_UTF16;
    // A document's rows start line names its kind before its lines are
    // judged: a speed-dial document ends its rows with a CR alone.
    if (const int document = DocumentKindOfLines(found.firstLines); document != FILE_KIND_UNKNOWN && document != kind) {
        report.kind = document;
        return FILE_READ_OTHER_KIND;
    }
    if (EndsLinesInCrAlone(found.text)) return FILE_READ_CR_LINE_ENDS;
    // A file in another Japanese encoding holds no header line that the
    // rules know, so that they would judge its lines wrongly: its bytes tell
    // first. A known header line in Shift_JIS or UTF-8 tells the encoding
    // itself, whatever the names' bytes form.
    std::optional<bool> shapeIsUtf8;
    const auto shapeUtf8 = [&] {
        if (!shapeIsUtf8) shapeIsUtf8 = ShapeIsUtf8(found.text);
        return *shapeIsUtf8;
    };
    if (!BeginsWithByteOrderMark(found.text) && !HoldsKnownHeaderLine(found.firstLines) && !shapeUtf8()) {
        if (const std::optional<OtherEncoding> other = EncodingByShape(found.text, nullptr)) {
            report.encoding = *other;
            return FILE_READ_NOT_SHIFT_JIS;
        }
    }
    // The lines with their quoted columns unquoted, the first one without
    // its byte order mark (which the encoding's rule takes).
    std::vector<std::string> unquoted(found.firstLines.size());
    std::vector<std::string_view> lines(found.firstLines.begin(), found.firstLines.end());
    if (!lines.empty() && lines[0].starts_with(UTF8_BYTE_ORDER_MARK))
        lines[0].remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const QuotedColumns quoting = UnquoteColumns(lines[i], unquoted[i]);
        if (quoting.quoted && !quoting.open) lines[i] = unquoted[i];
    }
    if (NotSeparatedByCommas(lines, report.separator)) return FILE_READ_OTHER_SEPARATOR;
    const std::vector<std::string_view>& fileLines = found.lines.empty() ? found.firstLines : found.lines;
    const RowsVote vote{kind, DocumentKindOfLines(lines)};
    SortedLines sorted = SortLines(fileLines, &vote);
    const HeaderLineKind& header = sorted.header;
    const int named = NamedKind(sorted, vote.documentKind);
    for (int other : {named, sorted.below}) {
        if (other != FILE_KIND_UNKNOWN && other != kind) {
            report.kind = other;
            return FILE_READ_OTHER_KIND;
        }
    }
    if (sorted.moved.moved != FILE_KIND_UNKNOWN) {
        report.kind = sorted.moved.moved;
        report.movedColumn = sorted.moved.column;
        report.columnMissing = sorted.moved.missing;
        return FILE_READ_COLUMNS_MOVED;
    }
    // The encoding before the rows' shape, which is judged on Shift_JIS
    // bytes.
    bool utf8;
    if (BeginsWithByteOrderMark(found.text)) {
        utf8 = true;
    } else if (header.kind != FILE_KIND_UNKNOWN) {
        utf8 = header.utf8;
        // A header line typed in UTF-8 above rows that are not.
        report.headerLineOnly = utf8 && !shapeUtf8();
    } else {
        utf8 = shapeUtf8();
    }
    if (utf8) {
        report.encoding = Utf8EncodingOf(found.text);
        return FILE_READ_NOT_SHIFT_JIS;
    }
    // The rows prove the kind: of those that give values, not fewer than
    // half can be the kind's rows; without the kind's header line above
    // them, rows read as a phone book are not all plain extension rows,
    // and rows with the commas of a row but no value, and none that gives
    // one, prove nothing either.
    const bool headerAbove = named == kind;
    if (RowsRefuse(kind, headerAbove, sorted)) {
        // The vote counted only what decides it; the report tells what all
        // the rows can be.
        sorted = SortLines(fileLines);
        report.kind = kind == FILE_KIND_SPEED_DIAL && sorted.rows > 0 && sorted.plainExtension == sorted.rows
                          ? FILE_KIND_EXTENSIONS
                          : LookalikeOf(kind, sorted);
        report.headerLineAbove = headerAbove;
        report.otherHeaderLine = !headerAbove && sorted.otherLineAbove;
        return FILE_READ_ROWS_OF_OTHER_SHAPE;
    }
    return 0;
}

const char* DocumentRowsTag(int kind) { return kind == FILE_KIND_SPEED_DIAL ? "systan" : "naisen"; }

DocumentFound FindInDocument(std::string_view bytes, bool read) {
    DocumentFound found;
    found.bytes = bytes;
    found.read = read;
    // Text mode ends the text at a Ctrl-Z.
    std::string_view text = bytes.substr(0, bytes.find('\x1A'));
    const std::string starts[] = {RowsStartLine(FILE_KIND_SPEED_DIAL), RowsStartLine(FILE_KIND_EXTENSIONS)};
    while (!text.empty() && found.rowsStart.empty()) {
        const FirstLine line = FirstLineOf(text);
        text.remove_prefix(line.next);
        if (line.text == "<USER>") {
            // The user header fields, as many of them as the header record
            // holds.
            const FirstLine user = FirstLineOf(text);
            text.remove_prefix(user.next);
            found.userLine = true;
            found.user = user.text.substr(0, USER_HEADER_RECORD_SIZE);
        } else if (line.text == starts[0] || line.text == starts[1]) {
            found.rowsStart = line.text;
        }
    }
    return found;
}

int DocumentRefusal(int kind, const DocumentFound& found, FileReadReport& report) {
    const std::string ownStart = RowsStartLine(kind);
    report.readAs = kind;
    if (found.rowsStart.empty() || !found.userLine) return FILE_READ_DOCUMENT_BROKEN;
    if (found.rowsStart != ownStart) {
        report.kind = kind == FILE_KIND_SPEED_DIAL ? FILE_KIND_EXTENSIONS : FILE_KIND_SPEED_DIAL;
        return FILE_READ_OTHER_KIND;
    }
    if (found.read) {
        FileText text;
        text.pieces = {found.bytes};
        bool utf8;
        if (found.bytes.starts_with(UTF8_BYTE_ORDER_MARK)) {
            utf8 = true;
        } else if (const std::string declared = DeclaredEncoding(found.bytes); IsUtf8Name(declared)) {
            utf8 = true;
        } else {
            // Read as it declares, or as Shift_JIS: only bytes that are no
            // Shift_JIS at all, and are UTF-8, are UTF-8. The document's end
            // cuts no character of either.
            utf8 = ShapeIsUtf8(text) && !IsShiftJisText(found.bytes, true);
            // A document has no header line to tell its encoding: its bytes
            // and its readings do.
            if (const std::optional<OtherEncoding> other = EncodingByShape(text, &found.bytes); other && !utf8) {
                report.encoding = *other;
                return FILE_READ_NOT_SHIFT_JIS;
            }
        }
        if (utf8) {
            report.encoding = Utf8EncodingOf(text);
            return FILE_READ_NOT_SHIFT_JIS;
        }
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
