// The tool's own files as users' programs edit them: every edit of a
// grammar of edits that keep the file's values, and pairs of them, applied
// to the exports of a few books (speed dial, extensions, call history), each
// result read through each of the three buttons. Whatever the edit, either
// the book holds what the file's values mean (the entries of the export;
// for the history, its records in the edited file's order) and only the
// button of the file's own kind reads it, or nothing changed and the answer
// holds a message. An edit that moves or removes values (a column moved or
// deleted, with its header line or without) may only be refused, but for
// two cases: rows whose values moved among columns of one form are rows as
// the tool writes them (its export writes them again), and values moved in
// the rows alone may be read where the answer tells what the tool never
// writes in their new columns. A refusal
// that says how to mend the file is followed to the letter, and the file so
// mended reads as meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "phonebook/call_history.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/file_reading.h"
#include "phonebook/speed_dial.h"
#include "platform/local_clock.h"
#include "platform/sjis.h"
#include "tests/support/file_buttons.h"
#include "tests/support/image_fixture.h"
#include "tests/support/other_encodings.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr FileButton BUTTONS[] = {FileButton::SpeedDial, FileButton::Extensions, FileButton::History};
size_t ColumnsOf(FileButton b) {
    return b == FileButton::SpeedDial    ? SPEED_DIAL_ROW_COLUMNS
           : b == FileButton::Extensions ? EXTENSION_ROW_COLUMNS
                                         : CALL_HISTORY_ROW_COLUMNS;
}
const char* ButtonName(FileButton b) {
    return b == FileButton::SpeedDial ? "speed-dial" : b == FileButton::Extensions ? "extensions" : "history";
}

// ---- A file as lines of cells ----------------------------------------------------------

// A line of a file: the header record, the header line, a row (the index
// of the export's row it holds) or another line a user added.
struct Line {
    enum Role { Record, Header, Row, Other } role;
    int row = -1;
    std::vector<std::string> cells;
};
using Table = std::vector<Line>;

// The cells of a line of the tool's file: its texts between commas, a
// quoted cell (the history's export quotes a text with a comma or a quote)
// its content.
std::vector<std::string> CellsOf(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"' && cells.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// The tool's own file (a header record, a header line, CR LF after every
// row) as a table.
Table TableOf(const std::string& file) {
    Table table;
    int row = 0;
    for (size_t start = 0; start < file.size();) {
        const size_t end = file.find("\r\n", start);
        const std::string line = file.substr(start, end - start);
        start = end + 2;
        const Line::Role role = table.empty() ? Line::Record : table.size() == 1 ? Line::Header : Line::Row;
        table.push_back({role, role == Line::Row ? row++ : -1, CellsOf(line)});
    }
    return table;
}

// ---- How a file is written -------------------------------------------------------------

enum class Quoting { AsTheTool, All, Some };
enum class Encoding { ShiftJis, Utf8, Utf8WithMark, EucJp, Iso2022Jp, Utf16, Utf8OfLatin1, Utf8OfWindows1252 };

struct Writing {
    std::string lineEnd = "\r\n";
    bool mixedLineEnds = false;  // every other line with a lone LF
    bool ctrlZ = false;          // a Ctrl-Z after the last line
    Quoting quoting = Quoting::AsTheTool;
    Encoding encoding = Encoding::ShiftJis;
    bool touched = false;  // changed from the tool's way
};

std::string Cell(const std::string& text, bool quote) {
    if (!quote && !text.starts_with('"') && text.find_first_of(",\r\n") == std::string::npos) return text;
    std::string cell = "\"";
    for (char c : text) cell += c == '"' ? std::string("\"\"") : std::string(1, c);
    return cell + "\"";
}

std::string LineText(const Line& line, Quoting quoting) {
    std::string text;
    for (size_t c = 0; c < line.cells.size(); ++c) {
        if (c > 0) text += ',';
        const bool quote = quoting == Quoting::All || (quoting == Quoting::Some && c % 2 == 1);
        text += Cell(line.cells[c], quote);
    }
    return text;
}

std::string Written(const Table& table, const Writing& w) {
    std::string text;
    for (size_t i = 0; i < table.size(); ++i)
        text += LineText(table[i], w.quoting) + (w.mixedLineEnds && i % 2 == 1 ? std::string("\n") : w.lineEnd);
    if (w.ctrlZ) text += '\x1A';
    switch (w.encoding) {
        case Encoding::ShiftJis: return text;
        case Encoding::Utf8: return Cp932ToUtf8(text);
        case Encoding::Utf8WithMark: return "\xEF\xBB\xBF" + Cp932ToUtf8(text);
        case Encoding::EucJp: return AsEucJp(text);
        case Encoding::Iso2022Jp: return AsIso2022Jp(text);
        case Encoding::Utf16: return ConvertedFromCp932(text, "UTF-16");
        case Encoding::Utf8OfLatin1: return AsUtf8OfLatin1(text);
        case Encoding::Utf8OfWindows1252: return AsUtf8OfWindows1252(text);
    }
    return text;
}

// ---- The edits -------------------------------------------------------------------------

// An edit of the grammar: of the lines and their cells, of the way the file
// is written, or both. A column edit moves or deletes values, with the
// header lines or in the rows alone; one edit drops the header lines.
struct Edit {
    enum class Values { Kept, Moved, Deleted };
    std::string name;
    std::function<void(Table&)> lines;
    std::function<void(Writing&)> writing;
    Values values = Values::Kept;
    bool rowsAlone = false;
    bool dropsHeaderLines = false;
};

// Whether the values of a combination of edits moved within the rows alone:
// a column moved, swapped or deleted there, the header line left, or moved
// with the header lines, which another edit drops.
bool MovesInRowsAlone(const std::vector<const Edit*>& combination) {
    const bool dropped =
        std::any_of(combination.begin(), combination.end(), [](const Edit* e) { return e->dropsHeaderLines; });
    bool moved = false;
    for (const Edit* e : combination) {
        if (e->values == Edit::Values::Kept) continue;
        if (!e->rowsAlone && !(e->values == Edit::Values::Moved && dropped)) return false;
        moved = true;
    }
    return moved;
}

size_t Width(const Table& t) {
    size_t width = 0;
    for (const Line& line : t) width = std::max(width, line.cells.size());
    return width;
}

// The lines of a column edit: every line, or the rows alone.
bool Takes(const Line& line, bool withHeaderLines) { return withHeaderLines || line.role == Line::Row; }

void Pad(Line& line, size_t width) {
    if (line.cells.size() < width) line.cells.resize(width);
}

std::vector<Edit> EditsOf(size_t columns) {
    std::vector<Edit> edits;
    const auto add = [&](std::string name, std::function<void(Table&)> lines) {
        edits.push_back({std::move(name), std::move(lines), nullptr});
    };
    const auto write = [&](std::string name, std::function<void(Writing&)> writing) {
        edits.push_back({std::move(name), nullptr, [writing](Writing& w) { writing(w), w.touched = true; }});
    };
    // A column edit, with the header lines or of the rows alone.
    const auto addColumns = [&](std::string name, Edit::Values values, bool header, std::function<void(Table&)> lines) {
        edits.push_back({std::move(name) + (header ? "" : "-rows"), std::move(lines), nullptr, values, !header});
    };
    // Columns inserted, empty or numbered ("No." and the rows' numbers), at
    // every place, the last one after the kind's columns.
    for (size_t p = 0; p <= columns; ++p) {
        for (bool numbered : {false, true}) {
            add("insert" + std::string(numbered ? "-numbered-" : "-empty-") + std::to_string(p),
                [p, numbered](Table& t) {
                    int n = 0;
                    for (Line& line : t) {
                        Pad(line, p);
                        std::string cell;
                        if (numbered && line.role == Line::Header) cell = "No.";
                        if (numbered && line.role == Line::Row) cell = std::to_string(++n);
                        line.cells.insert(line.cells.begin() + long(p), cell);
                    }
                });
        }
    }
    // Columns deleted, moved to another place and swapped, with the header
    // lines or in the rows alone.
    for (bool header : {true, false}) {
        for (size_t c = 0; c < columns; ++c) {
            addColumns("delete-" + std::to_string(c), Edit::Values::Deleted, header, [c, header](Table& t) {
                for (Line& line : t)
                    if (Takes(line, header) && c < line.cells.size()) line.cells.erase(line.cells.begin() + long(c));
            });
            // To the front, beside it and to the end (a spreadsheet's cut and
            // paste), and swapped with the next and the last.
            for (size_t to = 0; to < columns; ++to) {
                const bool near = to == 0 || to + 1 == c || to == c + 1 || to + 1 == columns;
                if (to == c || !near) continue;
                const std::string places = std::to_string(c) + "-" + std::to_string(to);
                addColumns("move-" + places, Edit::Values::Moved, header, [c, to, header](Table& t) {
                    for (Line& line : t) {
                        if (!Takes(line, header)) continue;
                        Pad(line, std::max(c, to) + 1);
                        const std::string cell = line.cells[c];
                        line.cells.erase(line.cells.begin() + long(c));
                        line.cells.insert(line.cells.begin() + long(to), cell);
                    }
                });
                if (to > c && (to == c + 1 || to + 1 == columns))
                    addColumns("swap-" + places, Edit::Values::Moved, header, [c, to, header](Table& t) {
                        for (Line& line : t) {
                            if (!Takes(line, header)) continue;
                            Pad(line, to + 1);
                            std::swap(line.cells[c], line.cells[to]);
                        }
                    });
            }
        }
    }
    // The first line cleared, deleted, or a line put above it.
    add("clear-first", [](Table& t) {
        for (std::string& cell : t[0].cells) cell.clear();
        t[0].role = Line::Other;
    });
    add("delete-first", [](Table& t) { t.erase(t.begin()); });
    add("title", [](Table& t) { t.insert(t.begin(), Line{Line::Other, -1, {"電話帳データ　2026年12月"_sjis}}); });
    add("empty-row", [](Table& t) { t.insert(t.begin(), Line{Line::Other, -1, std::vector<std::string>(Width(t))}); });
    add("empty-line", [](Table& t) { t.insert(t.begin(), Line{Line::Other, -1, {""}}); });
    add("drop-header-lines", [](Table& t) {
        std::erase_if(t, [](const Line& line) { return line.role == Line::Record || line.role == Line::Header; });
    });
    edits.back().dropsHeaderLines = true;
    // Sorted as `sort` sorts (the whole file, or the rows below the header
    // lines, by their bytes), by a column as Miller sorts, reversed as
    // `tac` writes them.
    const auto byBytes = [](const Line& a, const Line& b) {
        return LineText(a, Quoting::AsTheTool) < LineText(b, Quoting::AsTheTool);
    };
    add("sort", [byBytes](Table& t) { std::stable_sort(t.begin(), t.end(), byBytes); });
    add("sort-rows", [byBytes](Table& t) {
        const auto rows = std::find_if(t.begin(), t.end(), [](const Line& l) { return l.role == Line::Row; });
        std::stable_sort(rows, t.end(), byBytes);
    });
    for (size_t c : {size_t(1), size_t(2)})
        add("sort-by-" + std::to_string(c), [c](Table& t) {
            const auto rows = std::find_if(t.begin(), t.end(), [](const Line& l) { return l.role == Line::Row; });
            std::stable_sort(rows, t.end(), [c](const Line& a, const Line& b) {
                return (c < a.cells.size() ? a.cells[c] : "") < (c < b.cells.size() ? b.cells[c] : "");
            });
        });
    add("reverse", [](Table& t) { std::reverse(t.begin(), t.end()); });
    // Columns, blanks and tabs added at the lines' ends, lines padded with
    // blanks to a width.
    add("trailing-columns", [](Table& t) {
        for (Line& line : t) line.cells.resize(line.cells.size() + 2);
    });
    // A memo column after the rows' own, quoted: a comma or a quote inside.
    const auto memo = [](std::string text) {
        return [text](Table& t) {
            for (Line& line : t)
                if (line.role == Line::Row) line.cells.push_back(text);
        };
    };
    add("memo-with-comma", memo("折り返し, 済"));
    add("memo-with-quote", memo("\"至急\"と伝言"));
    // Blanks and tabs after the lines' last characters: beside a number or
    // a code that the tool writes without them (the speed dial's outside-
    // line group, the history's reason code); after the extension book's
    // reading, a text, in a column of their own.
    const auto after = [columns](std::string blanks) {
        return [columns, blanks](Table& t) {
            for (Line& line : t) {
                if (columns == EXTENSION_ROW_COLUMNS) line.cells.emplace_back();
                line.cells.back() += blanks;
            }
        };
    };
    add("trailing-blank", after(" "));
    add("trailing-tab", after("\t"));
    // Padded to a width that keeps the speed dial's 10,000 rows within its
    // reader's byte limit (a file past it is read in part); the extension
    // book's lines in their readings, past what a reading holds.
    add("padded", [](Table& t) {
        for (Line& line : t) {
            const size_t length = LineText(line, Quoting::AsTheTool).size();
            if (length < 160) line.cells.back() += std::string(160 - length, ' ');
        }
    });
    // Line ends.
    write("lf", [](Writing& w) { w.lineEnd = "\n"; });
    write("cr-cr-lf", [](Writing& w) { w.lineEnd = "\r\r\n"; });
    write("cr-only", [](Writing& w) { w.lineEnd = "\r"; });
    write("mixed-line-ends", [](Writing& w) { w.mixedLineEnds = true; });
    write("ctrl-z", [](Writing& w) { w.ctrlZ = true; });
    // Quotes around the cells.
    write("quote-all", [](Writing& w) { w.quoting = Quoting::All; });
    write("quote-some", [](Writing& w) { w.quoting = Quoting::Some; });
    // Other character sets.
    write("utf-8", [](Writing& w) { w.encoding = Encoding::Utf8; });
    write("utf-8-bom", [](Writing& w) { w.encoding = Encoding::Utf8WithMark; });
    write("euc-jp", [](Writing& w) { w.encoding = Encoding::EucJp; });
    write("iso-2022-jp", [](Writing& w) { w.encoding = Encoding::Iso2022Jp; });
    write("utf-16", [](Writing& w) { w.encoding = Encoding::Utf16; });
    write("utf-8-of-latin-1", [](Writing& w) { w.encoding = Encoding::Utf8OfLatin1; });
    write("utf-8-of-windows-1252", [](Writing& w) { w.encoding = Encoding::Utf8OfWindows1252; });
    return edits;
}

// Whether the edited lines keep every value where the kind's row has it:
// each row's first `columns` cells as the export wrote them (what follows
// them is a column added after the kind's), and a writing that Shift_JIS
// readers take.
bool KeepsValues(const Table& edited, const Table& own, size_t columns, const Writing& w) {
    if (w.encoding != Encoding::ShiftJis || w.lineEnd == "\r") return false;
    for (const Line& line : edited) {
        if (line.role != Line::Row) continue;
        const std::vector<std::string>& was = own[size_t(line.row) + 2].cells;
        // Blanks and tabs after a value are none of it where the tool writes
        // none (the last column of the speed dial and of the history).
        const auto bare = [](std::string cell) {
            while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.pop_back();
            return cell;
        };
        for (size_t c = 0; c < columns; ++c) {
            const std::string now = c < line.cells.size() ? line.cells[c] : "";
            const std::string then = c < was.size() ? was[c] : "";
            if (now != then && (c + 1 != columns || bare(now) != then)) return false;
        }
    }
    return true;
}

// The row indices of the edited file in its order.
std::vector<int> RowOrder(const Table& edited) {
    std::vector<int> order;
    for (const Line& line : edited)
        if (line.role == Line::Row) order.push_back(line.row);
    return order;
}

// ---- The books -------------------------------------------------------------------------

// The names and readings of the tool's own characters: kanji, kana of both
// widths, a trail byte 0x5C (ソ, 表, 能), the long vowel mark, ASCII.
const char* const NAMES[] = {"山田太郎", "ソフト表示", "能登ｿﾌﾄ", "ｻｰﾋﾞｽ", "ABC商会", "予約", "十"};
const char* const READINGS[] = {"ﾔﾏﾀﾞ", "ｿﾌﾄ", "ﾉﾄ", "ｻｰﾋﾞｽ", "ABC", "ﾖﾔｸ", ""};

struct Book {
    const char* name;
    std::vector<uint16_t> speedDial;   // the entries in use
    std::vector<uint16_t> extensions;  // the positions in use
    int calls;
    // The speed-dial file's edits are tried on the first book alone: its
    // export is always 10,000 rows long, whatever the book holds.
    bool speedDialFile;
};

const Book BOOKS[] = {
    {"spread",
     [] {
         std::vector<uint16_t> n;
         for (uint16_t i = 0; i < 120; ++i) n.push_back(i);
         for (uint16_t i = 1000; i < 1010; ++i) n.push_back(i);
         n.push_back(9999);
         return n;
     }(),
     [] {
         std::vector<uint16_t> p;
         for (uint16_t i = 101; i <= 160; ++i) p.push_back(i);
         return p;
     }(),
     24, true},
    // The extensions only at positions 301-330, past the first lines of
    // the extension book's export.
    {"late",
     {5000, 5001, 7777},
     [] {
         std::vector<uint16_t> p;
         for (uint16_t i = 301; i <= 330; ++i) p.push_back(i);
         return p;
     }(),
     3,
     false},
};

void FillBook(const Book& book) {
    int k = 0;
    for (uint16_t n : book.speedDial) {
        SpeedDialRecord r;
        r.Clear();
        std::snprintf(r.Number(), SD_NUMBER_SIZE, "0%u%07u", 3 + unsigned(k % 6), 1000000u + n);
        std::strcpy(r.Name(), Utf8ToCp932(NAMES[k % 7]).c_str());
        std::strcpy(r.Reading(), Utf8ToCp932(READINGS[k % 7]).c_str());
        std::strcpy(r.Usage(), k % 9 == 0 ? "101" : std::to_string(1 + k % 7).c_str());
        std::snprintf(r.Group(), SD_GROUP_SIZE, "%02u", 1 + unsigned(k % 15));
        r.LineGroup() = uint8_t(k % 10);
        EXPECT_EQ(StoreSpeedDialEntry(n, r), 1) << n;
        ++k;
    }
    for (uint16_t position : book.extensions) {
        ExtensionDirectoryEntry e;
        e.Clear();
        std::snprintf(e.Number(), EXT_NUMBER_SIZE, "%u", unsigned(position) + (k % 3 == 0 ? 1000 : 100));
        std::strcpy(e.Name(), Utf8ToCp932(NAMES[k % 7]).substr(0, 10).c_str());
        std::strcpy(e.Reading(), Utf8ToCp932(READINGS[k % 7]).c_str());
        EXPECT_EQ(StoreExtensionDirectoryEntry(0, position, e), 1) << position;
        ++k;
    }
    for (int item = 1; item <= book.calls; ++item) {
        CallHistoryRecord call;
        call.SetItemNumber(uint16_t(item));
        char text[16];
        std::snprintf(text, sizeof text, "2026/12/%02d", 1 + item % 28);
        call.SetText(CallHistoryField::Date, text);
        std::snprintf(text, sizeof text, "%02d:%02d:17", 8 + item % 10, item % 60);
        call.SetText(CallHistoryField::CallTime, text);
        std::snprintf(text, sizeof text, "%02d:%02d:25", 8 + item % 10, item % 60);
        call.SetText(CallHistoryField::RingEndTime, text);
        call.SetText(CallHistoryField::CallerExtension, std::to_string(200 + item).c_str());
        call.SetText(CallHistoryField::CallerName, Utf8ToCp932(NAMES[item % 7]).c_str());
        call.SetCallerKind(uint8_t(1 + item % 3));
        if (item % 4 != 0) {
            call.SetAnswered(true);
            call.SetText(CallHistoryField::Answerer, "201");
            call.SetAnswererKind(2);
            call.SetText(CallHistoryField::EndTime, "09:10:00");
            call.SetText(CallHistoryField::TalkTime, "00:03:12");
        }
        call.SetTelephoneGroup(uint8_t(item % 3 == 0 ? 0 : item % 13));
        call.SetText(CallHistoryField::ReasonCode, item % 2 ? "9" : item % 3 ? "12" : "");
        EXPECT_EQ(StoreCallHistoryRecord(uint16_t(item - 1), call), 1);
    }
}

// ---- The test --------------------------------------------------------------------------

class EditSpaceTest : public ImageTest, protected FileButtons {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2026, 12, 17, 9, 30, 0});
    }
    void TearDown() override { ResetLocalClock(); }

    std::string Books() const {
        return std::string(reinterpret_cast<const char*>(g_phoneBook), sizeof g_phoneBook) +
               std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
    }
    void SetBooks(const std::string& books) {
        std::memcpy(g_phoneBook, books.data(), sizeof g_phoneBook);
        std::memcpy(g_callHistory, books.data() + sizeof g_phoneBook, sizeof g_callHistory);
    }

    // A state of the books that no file of the test gives: every entry,
    // slot and call other than any export's.
    static std::string OtherBooks() {
        ResetImageForTest();
        for (FileButton button : BUTTONS) StoreWhatNoFileGives(button);
        std::string books(reinterpret_cast<const char*>(g_phoneBook), sizeof g_phoneBook);
        return books + std::string(reinterpret_cast<const char*>(g_callHistory), sizeof g_callHistory);
    }

    // The export of the button's kind from the books as they stand, as a
    // table.
    Table Exported(FileButton button) {
        if (button == FileButton::History) return TableOf(CallHistoryCsvFileText());
        const bool speedDial = button == FileButton::SpeedDial;
        SetDataFileLocation(folder.Path() + "/", "again.csv");
        EXPECT_EQ(ExportDataFile(speedDial ? DATA_FILE_SPEED_DIAL : DATA_FILE_EXTENSIONS), 0);
        const auto bytes = TempFolder::ReadBytes(folder.File("again.csv"));
        return TableOf(std::string(bytes.begin(), bytes.end()));
    }

    // Whether the edited file's rows, read through `button`, are rows as its
    // export writes them again: each row's first cells, as many as the
    // button's kind has, those of the export's row of its key (for the
    // history, of the export's row in its place), in a writing that
    // Shift_JIS readers take.
    bool WritesAgain(FileButton button, const Table& edited, const Writing& w) {
        if (w.encoding != Encoding::ShiftJis || w.lineEnd == "\r") return false;
        const Table again = Exported(button);
        const size_t columns = ColumnsOf(button);
        std::map<std::string, const Line*> byKey;
        for (size_t i = 2; i < again.size(); ++i) byKey[again[i].cells[0]] = &again[i];
        size_t place = 2;
        for (const Line& line : edited) {
            if (line.role != Line::Row) continue;
            const Line* written = nullptr;
            if (button == FileButton::History) {
                written = place < again.size() ? &again[place++] : nullptr;
            } else if (!line.cells.empty() && byKey.count(line.cells[0])) {
                written = byKey[line.cells[0]];
            }
            if (written == nullptr) return false;
            for (size_t c = 0; c < columns; ++c) {
                std::string now = c < line.cells.size() ? line.cells[c] : "";
                const std::string then = c < written->cells.size() ? written->cells[c] : "";
                // Blanks after the line's last value (a padding) are none of it.
                const bool last = c + 1 == columns || c + 1 == line.cells.size();
                while (last && !now.empty() && (now.back() == ' ' || now.back() == '\t')) now.pop_back();
                if (now != then) return false;
            }
        }
        return true;
    }

    TempFolder folder;
};

// The files of one book: each kind's export and what reading it leaves.
struct OwnFile {
    FileButton kind;
    std::string bytes;
    Table table;
    size_t columns;
    std::string read;  // the books after the export was read over OtherBooks
};

TEST_F(EditSpaceTest, EveryEditThatKeepsTheValuesReadsAsTheToolsFileOrChangesNothingAndSaysWhy) {
    const auto started = std::chrono::steady_clock::now();
    const std::string other = OtherBooks();
    int reads = 0, refused = 0, rewritten = 0, told = 0, advised = 0;
    // The edits that failed, by the book, the file and the button, with the
    // first answer of each.
    std::map<std::string, std::vector<std::string>> failures;
    std::map<std::string, std::string> firstAnswer;

    for (const Book& book : BOOKS) {
        ResetImageForTest();
        FillBook(book);
        // The export of a data-file kind, as its file holds it.
        const auto exported = [&](int kind, const char* name) {
            SetDataFileLocation(folder.Path() + "/", name);
            EXPECT_EQ(ExportDataFile(kind), 0);
            const auto b = TempFolder::ReadBytes(folder.File(name));
            return std::string(b.begin(), b.end());
        };
        std::vector<OwnFile> own;
        own.push_back(
            {FileButton::SpeedDial, exported(DATA_FILE_SPEED_DIAL, "book.csv"), {}, SPEED_DIAL_ROW_COLUMNS, ""});
        own.push_back(
            {FileButton::Extensions, exported(DATA_FILE_EXTENSIONS, "ext.csv"), {}, EXTENSION_ROW_COLUMNS, ""});
        own.push_back({FileButton::History, CallHistoryCsvFileText(), {}, CALL_HISTORY_ROW_COLUMNS, ""});
        const std::string filled = Books();
        const std::string path = folder.File("edited.csv");
        for (OwnFile& file : own) {
            file.table = TableOf(file.bytes);
            SetBooks(other);
            TempFolder::WriteBytes(path, file.bytes);
            ASSERT_TRUE(ReadThrough(file.kind, path).empty()) << book.name << " " << ButtonName(file.kind);
            file.read = Books();
        }
        (void)filled;

        for (const OwnFile& file : own) {
            if (file.kind == FileButton::SpeedDial && !book.speedDialFile) continue;
            // Follows a refusal's advice where it says how to mend the file
            // by its lines: the columns put back in the order of the kind's
            // header line (by the names of the edited file's header line), or
            // the header line put in as the first line. Writes the mended
            // file at `path`; false for advice of another kind, for a file
            // that lost a column, and for a history file, whose rows' order
            // the mended file keeps.
            const Line& ownHeader = file.table[1];
            const auto keepsAfterAdvice = [&](const Table& edited, const std::string& message, const Writing& w) {
                if (file.kind == FileButton::History || w.encoding != Encoding::ShiftJis || w.lineEnd == "\r")
                    return false;
                Table mended = edited;
                if (message.find("列を本ツールが書き出す並び「"_sjis) != std::string::npos) {
                    const auto header = std::find_if(edited.begin(), edited.end(),
                                                     [](const Line& l) { return l.role == Line::Header; });
                    if (header == edited.end()) return false;
                    std::vector<size_t> from;
                    for (const std::string& columnName : ownHeader.cells) {
                        const auto at = std::find(header->cells.begin(), header->cells.end(), columnName);
                        if (at == header->cells.end()) return false;
                        from.push_back(size_t(at - header->cells.begin()));
                    }
                    for (Line& line : mended) {
                        std::vector<std::string> cells;
                        for (size_t c : from) cells.push_back(c < line.cells.size() ? line.cells[c] : "");
                        line.cells = cells;
                    }
                    if (!KeepsValues(mended, file.table, file.columns, w)) return false;
                } else if (message.find("1 行目に見出しの行「"_sjis) != std::string::npos) {
                    mended.insert(mended.begin(), ownHeader);
                    if (!KeepsValues(mended, file.table, file.columns, w)) return false;
                } else {
                    return false;
                }
                TempFolder::WriteBytes(path, Written(mended, w));
                return true;
            };
            const auto kindStarted = std::chrono::steady_clock::now();
            const int readsBefore = reads;
            const std::vector<Edit> edits = EditsOf(file.columns);
            // Every edit, and a sample of the pairs (a fixed seed).
            std::vector<std::vector<const Edit*>> combinations;
            for (const Edit& e : edits) combinations.push_back({&e});
            // The pairs of the speed-dial file, each read of which reads
            // 10,000 rows, are sampled thinner.
            std::mt19937 random(65u + unsigned(file.kind));
            const int pairs = file.kind == FileButton::SpeedDial ? 15 : book.speedDialFile ? 100 : 40;
            for (int i = 0; i < pairs; ++i) {
                const Edit& a = edits[random() % edits.size()];
                const Edit& b = edits[random() % edits.size()];
                if (&a != &b) combinations.push_back({&a, &b});
            }
            for (const std::vector<const Edit*>& combination : combinations) {
                Table table = file.table;
                Writing writing;
                std::string name;
                const bool inRowsAlone = MovesInRowsAlone(combination);
                for (const Edit* e : combination) {
                    if (e->lines) e->lines(table);
                    if (e->writing) e->writing(writing);
                    name += (name.empty() ? "" : "+") + e->name;
                }
                const std::string bytes = Written(table, writing);
                const bool keeps = KeepsValues(table, file.table, file.columns, writing);
                TempFolder::WriteBytes(path, bytes);
                for (FileButton button : BUTTONS) {
                    SetBooks(other);
                    const std::vector<std::string> messages = ReadThrough(button, path);
                    ++reads;
                    const std::string after = Books();
                    const bool unchanged = after == other && !messages.empty();
                    bool meant = false;
                    if (button == file.kind && keeps) {
                        if (button == FileButton::History) {
                            // Its records in the edited file's order.
                            SetBooks(file.read);
                            std::vector<CallHistoryRecord> calls(g_callHistory, g_callHistory + CALL_HISTORY_SLOTS);
                            ClearCallHistory();
                            const std::vector<int> order = RowOrder(table);
                            for (size_t slot = 0; slot < order.size(); ++slot)
                                StoreCallHistoryRecord(uint16_t(slot), calls[size_t(order[slot])]);
                            meant = after == Books();
                        } else {
                            meant = after == file.read;
                        }
                    }
                    refused += unchanged ? 1 : 0;
                    if (unchanged && button == file.kind && keepsAfterAdvice(table, messages[0], writing)) {
                        // The refusal's advice, followed to the letter.
                        SetBooks(other);
                        const bool followed = ReadThrough(button, path).empty() && Books() == file.read;
                        EXPECT_TRUE(followed) << book.name << " " << name << ": " << Cp932ToUtf8(messages[0]);
                        ++advised;
                        TempFolder::WriteBytes(path, bytes);
                    }
                    if (meant || unchanged) continue;
                    // A file whose values moved within its rows may still be
                    // rows as the tool writes them (two columns of one form
                    // swapped): the books then hold what its lines say, and
                    // the button's export writes its rows again.
                    if (WritesAgain(button, table, writing)) {
                        ++rewritten;
                        continue;
                    }
                    // Values moved within the rows alone may be read as the
                    // rows give them (a row without its last columns has them
                    // empty) where the answer tells what the tool never
                    // writes in their new columns.
                    if (!messages.empty() && inRowsAlone) {
                        ++told;
                        continue;
                    }
                    const std::string group =
                        std::string(book.name) + " " + ButtonName(file.kind) + " file by " + ButtonName(button);
                    failures[group].push_back(name + (keeps ? "" : "(moves)"));
                    if (!firstAnswer.count(group))
                        firstAnswer[group] = name + ": " +
                                             (messages.empty() ? "no message" : Cp932ToUtf8(messages[0])) +
                                             (after == other ? ", nothing changed" : ", the books changed");
                }
            }
            std::printf("edit space: %s %s: %d reads, %.1f s\n", book.name, ButtonName(file.kind), reads - readsBefore,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - kindStarted).count());
        }
    }
    for (const auto& [group, names] : failures) {
        std::string list;
        for (const std::string& n : names) list += " " + n;
        ADD_FAILURE() << group << ": " << names.size() << " edits:" << list << "\n  first: " << firstAnswer[group];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "edit space: %d reads, %d refused (%d of them mended as the message says and read), %d read as rows "
        "of the tool's form whose values moved, %d with values moved in the rows told, %.1f s\n",
        reads, refused, advised, rewritten, told, seconds);
}

}  // namespace
