// The encoding that the readers find in a file: no file that the tool
// writes is refused as UTF-8, whatever its names' bytes happen to form, and
// the files that a spreadsheet or an editor saves in UTF-8 are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "phonebook/call_history.h"
#include "phonebook/call_history_csv.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/file_reading.h"
#include "phonebook/phone_book_xml.h"
#include "phonebook/received_documents.h"
#include "phonebook/speed_dial.h"
#include "phonebook/text_file.h"
#include "platform/ascii.h"
#include "platform/local_clock.h"
#include "platform/sjis.h"
#include "tests/support/image_fixture.h"
#include "tests/support/one_entry_book.h"
#include "tests/support/other_encodings.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// ---- The names -------------------------------------------------------------------------

// The kanji of JIS X 0208 level 1 (0x889F-0x9872) and level 2
// (0x989F-0xEAA4): the pairs of those ranges that code page 932 holds.
std::vector<std::string> Kanji(unsigned first, unsigned last) {
    std::vector<std::string> kanji;
    for (unsigned code = first; code <= last; ++code) {
        const uint8_t lead = uint8_t(code >> 8), trail = uint8_t(code & 0xFF);
        if (IsShiftJisLeadByte(lead) && ClassifyShiftJisPair(lead, trail) == ShiftJisPair::Character)
            kanji.push_back({char(lead), char(trail)});
    }
    return kanji;
}

// The hiragana (0x829F-0x82F1), the katakana (0x8340-0x8396) and the
// half-width katakana with their marks (0xA1-0xDF).
std::vector<std::string> Kana() {
    std::vector<std::string> kana;
    for (auto [first, last] : {std::pair{0x829Fu, 0x82F1u}, {0x8340u, 0x8396u}})
        for (unsigned code = first; code <= last; ++code)
            if (ClassifyShiftJisPair(uint8_t(code >> 8), uint8_t(code & 0xFF)) == ShiftJisPair::Character)
                kana.push_back({char(code >> 8), char(code & 0xFF)});
    for (unsigned c = 0xA1; c <= 0xDF; ++c) kana.push_back({char(c)});
    return kana;
}

// ---- The files ---------------------------------------------------------------------------

enum class Reader { DataFile, CallHistory, Document };

// A file as its reader takes it, and the reader's decision on it. The
// reader's views (what the reader's own finding gives: the pieces of its
// text, its first lines, the document found) are made once and look into
// the file's bytes, in which a name of
// the same length may then be put in place of another: a name holds no
// line end, so that every line stays where it is.
class ReadFile {
public:
    // `lines`: a call-history file's lines as ReadCallHistoryCsvLines read
    // them.
    ReadFile(std::string form, int kind, Reader reader, std::string bytes, std::vector<std::string> lines = {})
        : m_form(std::move(form)),
          m_kind(kind),
          m_reader(reader),
          m_bytes(std::move(bytes)),
          m_lines(std::move(lines)) {
        const std::string_view all(m_bytes);
        switch (reader) {
            case Reader::DataFile: m_csv = FindInDataFile(all).csv; break;
            case Reader::CallHistory: m_csv = FoundInHistoryLines(m_lines); break;
            case Reader::Document: m_found = FindInDocument(all, true); break;
        }
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    const std::string& Form() const { return m_form; }
    const std::string& Bytes() const { return m_bytes; }

    // The same reader's file of other bytes (of a data file or a document).
    std::unique_ptr<ReadFile> Of(std::string form, std::string bytes) const {
        return std::make_unique<ReadFile>(std::move(form), m_kind, m_reader, std::move(bytes));
    }

    // The file's bytes with `name` in the place of the names are well-formed
    // UTF-8 (with a sequence of three or four bytes), as IsUtf8Text finds:
    // what a rule of the bytes' shape alone refuses. The finder takes them
    // in three pieces: the bytes before the name, which it took once, the
    // name and the bytes after it.
    bool FormsUtf8With(std::string_view name) const {
        Utf8Finder finder = m_beforeName;
        finder.Add(name);
        finder.Add(std::string_view(m_bytes).substr(m_nameAt + m_nameSize));
        return finder.IsUtf8();
    }

    // Where `placeholder` stands, once, in the bytes: the place of the
    // names put in.
    ::testing::AssertionResult PlaceNames(std::string_view placeholder) {
        m_nameAt = m_bytes.find(placeholder);
        if (m_nameAt == std::string::npos || m_bytes.rfind(placeholder) != m_nameAt)
            return ::testing::AssertionFailure()
                   << m_form << " holds the name " << (m_nameAt == std::string::npos ? "nowhere" : "twice");
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (const size_t at = m_lines[i].find(placeholder); at != std::string::npos) {
                m_nameLine = i;
                m_nameInLine = at;
            }
        }
        m_nameSize = placeholder.size();
        m_beforeName.Add(std::string_view(m_bytes).substr(0, m_nameAt));
        return ::testing::AssertionSuccess();
    }
    void PutName(std::string_view name) {
        std::memcpy(m_bytes.data() + m_nameAt, name.data(), m_nameSize);
        if (!m_lines.empty()) std::memcpy(m_lines[m_nameLine].data() + m_nameInLine, name.data(), m_nameSize);
    }

    // The reader's refusal of the file; 0 when it reads it.
    int Refusal(FileReadReport* given = nullptr) const {
        FileReadReport unused;
        FileReadReport& report = given ? *given : unused;
        return m_reader == Reader::Document ? DocumentRefusal(m_kind, m_found, report)
                                            : CsvFileRefusal(m_kind, m_csv, report);
    }

private:
    std::string m_form;
    int m_kind;
    Reader m_reader;
    std::string m_bytes;
    std::vector<std::string> m_lines;
    CsvFileFound m_csv;
    DocumentFound m_found;
    Utf8Finder m_beforeName;
    size_t m_nameAt = std::string::npos, m_nameLine = 0, m_nameInLine = 0, m_nameSize = 0;
};

// A file without its first two lines (the header record and the CSV header
// line), as a user may delete them.
std::string WithoutFirstLines(const std::string& file) { return file.substr(file.find('\n', file.find('\n') + 1) + 1); }

// A speed-dial file or document with its rows 100 to 9998 deleted: every
// row of them is an empty entry's.
std::string WithFewerRows(const std::string& file) {
    const auto rowStart = [&](const char* row) {
        size_t at = 0;
        while ((at = file.find(row, at + 1)) != std::string::npos && file[at - 1] != '\n' && file[at - 1] != '\r') {}
        return at;
    };
    const size_t from = rowStart("0100,"), to = rowStart("9999,");
    return from == std::string::npos || to == std::string::npos ? file : file.substr(0, from) + file.substr(to);
}

// The files of a book, in the order that FileReadingTest::Forms gives them:
// each call-history and data file without its first two lines, as the tool
// writes it, and the documents.
enum Form : size_t {
    HISTORY_ROWS,
    HISTORY,
    EXTENSION_ROWS,
    EXTENSIONS,
    EXTENSION_DOCUMENT,
    SPEED_DIAL_ROWS,
    SPEED_DIAL,
    SPEED_DIAL_DOCUMENT,
    FORM_COUNT
};

class FileReadingTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2026, 12, 17, 9, 30, 0});
    }
    void TearDown() override { ResetLocalClock(); }

    // The files of the book as the tool writes them: a speed-dial and an
    // extension file as ExportDataFile writes them (and the phone-book file
    // form's save copies them), the documents that the save makes of them,
    // and the call history as its export writes it.
    struct WrittenFiles {
        std::string speedDial, extensions, speedDialDocument, extensionDocument, history;
    };
    WrittenFiles WriteFiles() {
        WrittenFiles files;
        for (auto [kind, csv, document, bytes, documentBytes] :
             {std::tuple{DATA_FILE_SPEED_DIAL, "book.csv", "book.dat3", &files.speedDial, &files.speedDialDocument},
              {DATA_FILE_EXTENSIONS, "ext.csv", "ext.dat4", &files.extensions, &files.extensionDocument}}) {
            SetDataFileLocation(folder.Path() + "/", csv);
            EXPECT_EQ(ExportDataFile(kind), 0);
            EXPECT_EQ((kind == DATA_FILE_SPEED_DIAL ? WriteSysTanXml : WriteNaisenXml)(folder.File(csv),
                                                                                       folder.File(document)),
                      1);
            EXPECT_TRUE(ReadWholeFile(folder.File(csv), *bytes));
            EXPECT_TRUE(ReadWholeFile(folder.File(document), *documentBytes));
        }
        files.history = CallHistoryCsvFileText();
        return files;
    }

    // A call-history file as its import reads it.
    std::unique_ptr<ReadFile> HistoryFile(const std::string& form, const std::string& bytes) {
        TempFolder::WriteBytes(folder.File("history.csv"), bytes);
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadCallHistoryCsvLines(folder.File("history.csv"), lines));
        return std::make_unique<ReadFile>(form, FILE_KIND_CALL_HISTORY, Reader::CallHistory, bytes, std::move(lines));
    }

    // Each file form of a book whose names are `placeholder`, changed by
    // `change` (the bytes as the tool writes them: none).
    std::vector<std::unique_ptr<ReadFile>> Forms(const std::string& placeholder,
                                                 std::string (*change)(const std::string&) = nullptr,
                                                 const std::string& reading = "") {
        StoreOneEntryBook(placeholder);
        if (!reading.empty()) {
            SpeedDialRecord r;
            LoadSpeedDialEntry(0, r);
            std::strcpy(r.Reading(), reading.c_str());
            EXPECT_EQ(StoreSpeedDialEntry(0, r), 1);
            ExtensionDirectoryEntry e;
            LoadExtensionDirectoryEntry(0, 101, e);
            std::strcpy(e.Reading(), reading.c_str());
            EXPECT_EQ(StoreExtensionDirectoryEntry(0, 101, e), 1);
        }
        const WrittenFiles written = WriteFiles();
        const auto changed = [&](const std::string& bytes) { return change ? change(bytes) : bytes; };
        std::vector<std::unique_ptr<ReadFile>> forms;
        // The shortest first: the call-history row alone.
        forms.push_back(
            HistoryFile("history.csv without its first lines", changed(WithoutFirstLines(written.history))));
        forms.push_back(HistoryFile("history.csv", changed(written.history)));
        for (auto [kind, name, csv, document] :
             {std::tuple{DATA_FILE_EXTENSIONS, "ext", &written.extensions, &written.extensionDocument},
              {DATA_FILE_SPEED_DIAL, "book", &written.speedDial, &written.speedDialDocument}}) {
            const std::string csvName = std::string(name) + ".csv";
            forms.push_back(std::make_unique<ReadFile>(csvName + " without its first lines", kind, Reader::DataFile,
                                                       changed(WithoutFirstLines(*csv))));
            forms.push_back(std::make_unique<ReadFile>(csvName, kind, Reader::DataFile, changed(*csv)));
            forms.push_back(
                std::make_unique<ReadFile>(std::string(name) + (kind == DATA_FILE_SPEED_DIAL ? ".dat3" : ".dat4"), kind,
                                           Reader::Document, changed(*document)));
        }
        return forms;
    }

    TempFolder folder;
};

// The bytes of a name, for a failure's message.
std::string Hex(std::string_view bytes) {
    std::string hex;
    for (char c : bytes) AppendHexByte(hex, uint8_t(c));
    return hex;
}

// Every name of one kanji of JIS X 0208 (levels 1 and 2) and one kana
// (hiragana, katakana or half-width katakana), 1,474,360 of them, in each
// file that the tool writes of a book that holds that name alone, which is
// never refused, and in its CSV files without their first two lines, which
// their bytes' shape alone decides. Each file is written once
// around a placeholder name of the same length, and each name is put in the
// placeholder's place. Every name in every file would take the readers'
// decision minutes in the sanitizers' build (its kind vote and its scans of
// the 10,000 rows of speed dial are asked again for each name), so:
//   - every name is asked in the call-history file without its first lines,
//     whose bytes are little more than the name;
//   - every name whose bytes form UTF-8 in some file (the ones that a rule
//     of the bytes' shape alone refuses, about 4 in 100) in every file, the
//     speed-dial file and document with their rows 100 to 9998 (empty
//     entries') deleted, and every 499th of these names in the whole ones
//     too;
//   - every 97th of the other names in every whole file (97 and the number
//     of kana share no factor, so that the sample meets every kana and
//     every kanji).
TEST_F(FileReadingTest, NoFileOfTheToolIsRefusedWhateverItsNameForms) {
    const std::vector<std::string> level1 = Kanji(0x889F, 0x9872), level2 = Kanji(0x989F, 0xEAA4);
    ASSERT_EQ(level1.size(), 2965u);
    ASSERT_EQ(level2.size(), 3390u);
    const std::vector<std::string> kana = Kana();
    ASSERT_EQ(kana.size(), 83u + 86u + 63u);

    // The files of each length of name: a half-width or a full-width kana
    // after the kanji.
    struct Files {
        std::vector<std::unique_ptr<ReadFile>> whole, fewerRows;  // fewerRows: null but for the speed dial's
    } files[2];
    for (size_t k = 0; k < 2; ++k) {
        const std::string placeholder = level1.front() + (k == 0 ? "\xB1" : "\x83\x41");
        files[k].whole = Forms(placeholder);
        ASSERT_EQ(files[k].whole.size(), size_t(FORM_COUNT));
        files[k].fewerRows.resize(FORM_COUNT);
        for (size_t i = 0; i < FORM_COUNT; ++i) {
            const ReadFile& file = *files[k].whole[i];
            ASSERT_TRUE(files[k].whole[i]->PlaceNames(placeholder));
            if (i != SPEED_DIAL_ROWS && i != SPEED_DIAL && i != SPEED_DIAL_DOCUMENT) continue;
            files[k].fewerRows[i] = file.Of(file.Form() + " with rows 100-9998 deleted", WithFewerRows(file.Bytes()));
            ASSERT_LT(files[k].fewerRows[i]->Bytes().size(), 3000u);
            ASSERT_TRUE(files[k].fewerRows[i]->PlaceNames(placeholder));
        }
    }
    // A name put in place gives the bytes that the writers give for it.
    for (const std::string& name : {level1.back() + "\x82\xF1", level2.front() + "\xDF", level2.back() + "\x83\x40"}) {
        SCOPED_TRACE(Hex(name));
        const std::vector<std::unique_ptr<ReadFile>> written = Forms(name);
        for (size_t i = 0; i < written.size(); ++i) {
            files[name.size() - 3].whole[i]->PutName(name);
            EXPECT_TRUE(written[i]->Bytes() == files[name.size() - 3].whole[i]->Bytes()) << written[i]->Form();
        }
    }

    // A file as the tool writes it is read. One without its first lines is
    // no file of the tool's: with no header line to tell, its bytes' shape
    // does, and it is refused exactly when they form UTF-8.
    std::vector<std::string> refused;
    size_t refusals = 0;
    const auto ask = [&](const ReadFile& file, const std::string& name) {
        const bool headerless = file.Form().find("without its first lines") != std::string::npos;
        const int expected = headerless && file.FormsUtf8With(name) ? FILE_READ_NOT_SHIFT_JIS : 0;
        if (file.Refusal() == expected) return;
        if (++refusals <= 20) refused.push_back(file.Form() + ": " + Hex(name));
    };
    size_t names = 0, formingUtf8 = 0;
    for (const std::vector<std::string>* level : {&level1, &level2}) {
        for (const std::string& kanji : *level) {
            for (const std::string& k : kana) {
                const std::string name = kanji + k;
                const Files& f = files[name.size() - 3];
                bool utf8 = false;
                for (size_t i = 0; i < FORM_COUNT && !utf8; ++i) utf8 = f.whole[i]->FormsUtf8With(name);
                f.whole[HISTORY_ROWS]->PutName(name);
                ask(*f.whole[HISTORY_ROWS], name);
                if (utf8) {
                    for (size_t i = HISTORY_ROWS + 1; i < FORM_COUNT; ++i) {
                        ReadFile& file = f.fewerRows[i] ? *f.fewerRows[i] : *f.whole[i];
                        file.PutName(name);
                        ask(file, name);
                        if (f.fewerRows[i] && formingUtf8 % 499 == 0) {
                            f.whole[i]->PutName(name);
                            ask(*f.whole[i], name);
                        }
                    }
                    ++formingUtf8;
                } else if (names % 97 == 0) {
                    for (size_t i = HISTORY_ROWS + 1; i < FORM_COUNT; ++i) {
                        f.whole[i]->PutName(name);
                        ask(*f.whole[i], name);
                    }
                }
                ++names;
            }
        }
    }
    EXPECT_EQ(names, 6355u * 232u);
    // Names whose bytes form UTF-8 in a file: what makes the test.
    EXPECT_GT(formingUtf8, 0u);
    EXPECT_EQ(refusals, 0u) << ::testing::PrintToString(refused);
}

// The tool's files as a spreadsheet or an editor saves them in UTF-8: with
// or without a byte order mark, and a document whose declaration is changed
// to say so.
std::string AsUtf8(const std::string& file) { return Cp932ToUtf8(file); }
std::string AsUtf8WithMark(const std::string& file) { return std::string(UTF8_BYTE_ORDER_MARK) + Cp932ToUtf8(file); }
std::string DeclaredAs(const std::string& file, std::string_view declaration) {
    std::string text = Cp932ToUtf8(file);
    const std::string_view shiftJis = "encoding=\"Shift_JIS\"";
    if (const size_t at = text.find(shiftJis); at != std::string::npos && at < text.find("?>"))
        text.replace(at, shiftJis.size(), declaration);
    return text;
}
std::string AsUtf8Declared(const std::string& file) { return DeclaredAs(file, "encoding=\"UTF-8\""); }
// The declaration as XML may write it too: white space and line ends
// around its "=".
std::string AsUtf8DeclaredAcrossLines(const std::string& file) { return DeclaredAs(file, "encoding=\r\n'utf-8'"); }
std::string AsUtf8DeclaredWithBlanks(const std::string& file) { return DeclaredAs(file, "encoding \t= \"UTF-8\""); }

TEST_F(FileReadingTest, TheFilesSavedInUtf8AreRefused) {
    const std::vector<size_t> every = {HISTORY_ROWS,       HISTORY,         EXTENSION_ROWS, EXTENSIONS,
                                       EXTENSION_DOCUMENT, SPEED_DIAL_ROWS, SPEED_DIAL,     SPEED_DIAL_DOCUMENT};
    const std::vector<size_t> headerLines = {HISTORY, EXTENSIONS, SPEED_DIAL};
    const std::vector<size_t> documents = {EXTENSION_DOCUMENT, SPEED_DIAL_DOCUMENT};
    struct Case {
        const char* what;
        std::string name;
        std::string (*change)(const std::string&);
        std::vector<size_t> forms;
    };
    const Case cases[] = {
        // The UTF-8 of "東ｱ" is no Shift_JIS: every file is refused, its
        // bytes alone tell where nothing else does.
        {"in UTF-8", "東ｱ"_sjis, AsUtf8, every},
        {"with a byte order mark", "東ｱ"_sjis, AsUtf8WithMark, every},
        {"declared UTF-8", "東ｱ"_sjis, AsUtf8Declared, documents},
        // That of "亜ア" is Shift_JIS as well: the byte order mark, the
        // header line, the declaration or, in a CSV file without its header
        // line, the bytes' shape tells.
        {"in UTF-8", "亜ア"_sjis, AsUtf8, headerLines},
        {"in UTF-8", "亜ア"_sjis, AsUtf8, {HISTORY_ROWS, EXTENSION_ROWS, SPEED_DIAL_ROWS}},
        {"with a byte order mark", "亜ア"_sjis, AsUtf8WithMark, every},
        {"declared UTF-8", "亜ア"_sjis, AsUtf8Declared, documents},
        {"declared UTF-8 across lines", "亜ア"_sjis, AsUtf8DeclaredAcrossLines, documents},
        {"declared UTF-8 with blanks", "亜ア"_sjis, AsUtf8DeclaredWithBlanks, documents},
    };
    for (const Case& c : cases) {
        const std::vector<std::unique_ptr<ReadFile>> files = Forms(c.name, c.change);
        for (size_t form : c.forms) {
            SCOPED_TRACE(files[form]->Form() + " " + c.what + ", " + Cp932ToUtf8(c.name));
            EXPECT_EQ(files[form]->Refusal(), FILE_READ_NOT_SHIFT_JIS);
        }
    }
}

TEST_F(FileReadingTest, TheFilesSavedInOtherJapaneseEncodingsAreRefusedWithTheirEncoding) {
    const std::vector<size_t> every = {HISTORY_ROWS,       HISTORY,         EXTENSION_ROWS, EXTENSIONS,
                                       EXTENSION_DOCUMENT, SPEED_DIAL_ROWS, SPEED_DIAL,     SPEED_DIAL_DOCUMENT};
    struct Case {
        const char* what;
        std::string (*change)(const std::string&);
        OtherEncoding encoding;
    };
    const Case cases[] = {
        {"in EUC-JP", AsEucJp, OtherEncoding::EucJp},
        {"in ISO-2022-JP", AsIso2022Jp, OtherEncoding::Iso2022Jp},
        {"in UTF-8 of a Latin-1 reading", AsUtf8OfLatin1, OtherEncoding::Utf8OfLatin1},
        {"in UTF-8 of a Windows-1252 reading", AsUtf8OfWindows1252, OtherEncoding::Utf8OfWindows1252},
    };
    // Names of common kanji and kana, and of NEC's and IBM's characters;
    // a reading in half-width katakana. A document, which has no header
    // line, tells its encoding by its bytes where they are no Shift_JIS,
    // else by its readings, which no reading of the tool's holds.
    for (const std::string& name : {"東京"_sjis, "佐藤商事"_sjis, "受付ア"_sjis, std::string("\x87\x40\xFA\x40")}) {
        for (const Case& c : cases) {
            const bool kana = c.encoding != OtherEncoding::Iso2022Jp;  // which has no half-width katakana
            const std::vector<std::unique_ptr<ReadFile>> files = Forms(name, c.change, kana ? "ﾔﾏﾀﾞ"_sjis : "");
            for (size_t form : every) {
                SCOPED_TRACE(files[form]->Form() + " " + c.what + ", " + Hex(name));
                FileReadReport report;
                const int refusal = files[form]->Refusal(&report);
                EXPECT_EQ(refusal, FILE_READ_NOT_SHIFT_JIS);
                if (refusal == FILE_READ_NOT_SHIFT_JIS) {
                    EXPECT_EQ(report.encoding, c.encoding);
                }
            }
        }
    }
}

// The files that the tool writes of books whose names are drawn at random
// from every character that a name can hold (ASCII but the characters that
// the stores clean out, half-width katakana, every double-byte character of
// code page 932 outside the user-defined area) are never refused, whatever
// their bytes form.
TEST_F(FileReadingTest, NoFileOfTheToolIsRefusedWhateverItsRandomNamesForm) {
    std::vector<std::string> characters;
    for (int c = 0x20; c < 0x7F; ++c)
        if (std::string_view(",\"\\<>").find(char(c)) == std::string_view::npos) characters.push_back({char(c)});
    for (int c = 0xA1; c <= 0xDF; ++c) characters.push_back({char(c)});
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (IsShiftJisLeadByte(uint8_t(lead)) &&
                ClassifyShiftJisPair(uint8_t(lead), uint8_t(trail)) == ShiftJisPair::Character)
                characters.push_back({char(lead), char(trail)});
    // Names of nine bytes, which no store cuts.
    constexpr size_t NAME_BYTES = 9;
    const std::string placeholder = "亜亜亜亜A"_sjis;
    ASSERT_EQ(placeholder.size(), NAME_BYTES);
    std::vector<std::unique_ptr<ReadFile>> files = Forms(placeholder);
    std::vector<std::unique_ptr<ReadFile>> fewerRows(FORM_COUNT);
    for (size_t i = 0; i < FORM_COUNT; ++i) {
        ASSERT_TRUE(files[i]->PlaceNames(placeholder));
        if (i != SPEED_DIAL && i != SPEED_DIAL_DOCUMENT) continue;
        fewerRows[i] = files[i]->Of(files[i]->Form() + " with rows 100-9998 deleted", WithFewerRows(files[i]->Bytes()));
        ASSERT_TRUE(fewerRows[i]->PlaceNames(placeholder));
    }
    std::mt19937 random(6507);
    std::vector<std::string> refused;
    for (int n = 0; n < 4000; ++n) {
        std::string name;
        while (name.size() < NAME_BYTES) {
            const std::string& c = characters[random() % characters.size()];
            if (name.size() + c.size() <= NAME_BYTES) name += c;
        }
        for (size_t i = 0; i < FORM_COUNT; ++i) {
            if (i == HISTORY_ROWS || i == EXTENSION_ROWS || i == SPEED_DIAL_ROWS) continue;
            // The whole speed-dial file and document only now and then: their
            // 10,000 rows make each question long in the sanitizers' build.
            ReadFile& file = fewerRows[i] && n % 200 != 0 ? *fewerRows[i] : *files[i];
            file.PutName(name);
            if (file.Refusal() != 0 && refused.size() < 20) refused.push_back(file.Form() + ": " + Hex(name));
        }
    }
    EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
}

// ---- The rules of the lines, the columns and the rows ------------------------------------

// The refusal of a data file's bytes read as `kind`, and its report.
int RefusalOf(int kind, const std::string& bytes, FileReadReport& report) {
    report = FileReadReport();
    return CsvFileRefusal(kind, FindInDataFile(bytes).csv, report);
}

const std::string BOOK_HEADER = "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis;
const std::string EXTENSION_HEADER = "収容位置,内線番号,内線名称,ヨミガナ\r\n"_sjis;
const std::string BOOK_ROWS = "0000,0311,a,,1,01,0\r\n0001,0322,b,,1,01,0\r\n0002,0333,c,,1,01,0\r\n";
const std::string EXTENSION_ROWS_TEXT = "101,201,a,\r\n102,202,b,\r\n103,,,\r\n";

TEST(FileReadingRules, ValuesNotSeparatedByCommasAreRefusedWithTheirSeparator) {
    const std::vector<std::tuple<const char*, char>> separators = {{"\t", '\t'}, {";", ';'},  {"|", '|'},
                                                                   {"  ", ' '},  {":", '\0'}, {"/", '\0'}};
    for (const auto& [between, named] : separators) {
        SCOPED_TRACE(int(named));
        std::string rows;
        for (const char* row : {"0000#0311#a", "0001#0322#b", "0002#0333#c"}) {
            std::string line(row);
            for (size_t at; (at = line.find('#')) != std::string::npos;) line.replace(at, 1, between);
            rows += line + "\r\n";
        }
        for (int kind : {FILE_KIND_SPEED_DIAL, FILE_KIND_EXTENSIONS, FILE_KIND_CALL_HISTORY}) {
            FileReadReport report;
            EXPECT_EQ(RefusalOf(kind, "header\r\n" + rows, report), FILE_READ_OTHER_SEPARATOR);
            EXPECT_EQ(report.separator, named);
        }
    }
    // Rows of which more hold a comma than not are comma-separated; keys
    // alone tell nothing.
    FileReadReport report;
    EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, BOOK_HEADER + BOOK_ROWS + "0003|0344|d\r\n0004\r\n0005\r\n", report), 0);
    EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, "0004\r\n0005\r\n", report), 0);
}

TEST(FileReadingRules, AHeaderLineWithAKindsColumnsOutOfOrderIsRefusedByEveryButton) {
    struct Case {
        const char* what;
        std::string header;
        int kind;
        size_t column;
        bool missing;
    };
    const std::string record = std::string("202612170930") + std::string(178, ' ') + "\r\n";
    const Case cases[] = {
        {"the reading deleted", "短縮番号,電話番号,名前,用途,短縮G,外線G\r\n"_sjis, FILE_KIND_SPEED_DIAL, 4, true},
        {"an index column before the keys", ",短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis,
         FILE_KIND_SPEED_DIAL, 1, false},
        {"a column put before them", "No.,短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis,
         FILE_KIND_SPEED_DIAL, 1, false},
        {"name and number swapped", "収容位置,内線名称,内線番号,ヨミガナ\r\n"_sjis, FILE_KIND_EXTENSIONS, 2, false},
        {"quoted, with a byte order mark, in UTF-8", "\xEF\xBB\xBF\"収容位置\",\"内線番号\",\"ヨミガナ\"\r\n",
         FILE_KIND_EXTENSIONS, 3, true},
        {"four of the speed-dial columns", "短縮番号,電話番号,名前,ヨミガナ\r\n"_sjis, FILE_KIND_SPEED_DIAL, 5, true},
        {"a history column deleted",
         "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者種別,呼出先名称/内線番号,応答種別\r\n"_sjis,
         FILE_KIND_CALL_HISTORY, 6, true},
    };
    for (const Case& c : cases) {
        for (const std::string& head : {record, std::string()}) {
            for (int kind : {FILE_KIND_SPEED_DIAL, FILE_KIND_EXTENSIONS, FILE_KIND_CALL_HISTORY}) {
                SCOPED_TRACE(std::string(c.what) + (head.empty() ? "" : " after the header record") + " as " +
                             std::to_string(kind));
                FileReadReport report;
                EXPECT_EQ(RefusalOf(kind, head + c.header + EXTENSION_ROWS_TEXT, report), FILE_READ_COLUMNS_MOVED);
                EXPECT_EQ(report.kind, c.kind);
                EXPECT_EQ(report.movedColumn, c.column);
                EXPECT_EQ(report.columnMissing, c.missing);
            }
        }
    }
    // Columns added after the kind's own, blanks around the names, and a
    // header line of no names at all are no moved columns.
    FileReadReport report;
    const std::string added = "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G,メモ,ヨミガナ\r\n"_sjis;
    EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, added + BOOK_ROWS, report), 0);
    EXPECT_EQ(RefusalOf(FILE_KIND_EXTENSIONS, " 収容位置 ,内線番号, 内線名称,ヨミガナ\r\n"_sjis + EXTENSION_ROWS_TEXT,
                        report),
              0);
    EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, "No,Tel,Name\r\n" + BOOK_ROWS, report), 0);
}

TEST(FileReadingRules, AHeaderlessExtensionListGoesIntoNoPhoneBook) {
    FileReadReport report;
    // Padded as a spreadsheet pads it to a phone book's columns, too.
    for (const std::string& rows : {EXTENSION_ROWS_TEXT, std::string("101,201,a,,,,\r\n102,,,,,,\r\n")}) {
        EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, rows, report), FILE_READ_ROWS_OF_OTHER_SHAPE);
        EXPECT_EQ(report.kind, FILE_KIND_EXTENSIONS);
        EXPECT_FALSE(report.otherHeaderLine);
        EXPECT_EQ(RefusalOf(FILE_KIND_EXTENSIONS, rows, report), 0);
    }
    // Under a line that is no header line of the tool's.
    EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, "Pos,Ext,Name\r\n" + EXTENSION_ROWS_TEXT, report),
              FILE_READ_ROWS_OF_OTHER_SHAPE);
    EXPECT_TRUE(report.otherHeaderLine);
    // What only a phone book's row holds: a key of four digits, a number of
    // five characters or more, a usage or a group.
    for (const char* row : {"0101,201,a,\r\n", "101,20111,a,\r\n", "101,201,a,,1,,\r\n", "101,201,a,,,01,\r\n"})
        EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, EXTENSION_ROWS_TEXT + row, report), 0) << row;
    // With the header line, a list of three-digit keys is a phone book's.
    EXPECT_EQ(RefusalOf(FILE_KIND_SPEED_DIAL, BOOK_HEADER + EXTENSION_ROWS_TEXT, report), 0);
}

// The rows decide by their majority wherever the rows that decide it stand:
// at the file's start, at its end or among the others, in a file short or
// long. A file is refused when more of its rows cannot be rows of the kind
// than can, and the report names what all of them can be.
TEST(FileReadingRules, TheRowsMajorityDecidesWhereverItsRowsStand) {
    // Rows of the kind, and rows that cannot be the kind's but another's.
    const auto bookRow = [](int n) { return "0" + std::to_string(100 + n) + ",0311,a,,1,01,0\r\n"; };
    const auto extensionRow = [](int n) { return std::to_string(100 + n) + ",201,a,\r\n"; };
    const auto callRow = [](int n) { return std::to_string(n + 1) + ",2026/12/01,09:30:00\r\n"; };
    struct Kind {
        int kind;
        std::string header;  // the kind's header line above the rows, or none
        std::string (*own)(int);
        std::string (*other)(int);
        int otherKind;
    };
    const Kind kinds[] = {
        {FILE_KIND_SPEED_DIAL, BOOK_HEADER, +bookRow, +callRow, FILE_KIND_CALL_HISTORY},
        {FILE_KIND_SPEED_DIAL, "", +bookRow, +callRow, FILE_KIND_CALL_HISTORY},
        {FILE_KIND_EXTENSIONS, EXTENSION_HEADER, +extensionRow, +bookRow, FILE_KIND_SPEED_DIAL},
        {FILE_KIND_EXTENSIONS, "", +extensionRow, +bookRow, FILE_KIND_SPEED_DIAL},
        {FILE_KIND_CALL_HISTORY, "", +callRow, +bookRow, FILE_KIND_SPEED_DIAL},
    };
    enum Order { OWN_FIRST, OTHERS_FIRST, ALTERNATE };
    for (const Kind& k : kinds) {
        for (auto [own, others] : {std::pair{3, 3},
                                   {3, 4},
                                   {4, 3},
                                   {1, 0},
                                   {0, 1},
                                   {20, 20},
                                   {20, 21},
                                   {21, 20},
                                   {5, 30},
                                   {30, 5},
                                   {1, 39},
                                   {39, 1}}) {
            for (Order order : {OWN_FIRST, OTHERS_FIRST, ALTERNATE}) {
                SCOPED_TRACE(std::to_string(k.kind) + (k.header.empty() ? " without" : " with") +
                             " its header line: " + std::to_string(own) + " rows of the kind, " +
                             std::to_string(others) + " of another, order " + std::to_string(order));
                std::string bytes = k.header;
                for (int i = 0, ownLeft = own, othersLeft = others; i < own + others; ++i) {
                    bool ofKind = othersLeft == 0;
                    if (order == OWN_FIRST) ofKind = ownLeft > 0;
                    if (order == ALTERNATE) ofKind = ofKind || (ownLeft > 0 && i % 2 == 0);
                    --(ofKind ? ownLeft : othersLeft);
                    bytes += (ofKind ? k.own : k.other)(i);
                }
                FileReadReport report;
                const bool refused = others > own;
                EXPECT_EQ(RefusalOf(k.kind, bytes, report), refused ? FILE_READ_ROWS_OF_OTHER_SHAPE : 0);
                if (refused) {
                    EXPECT_EQ(report.kind, k.otherKind);
                }
            }
        }
    }
}

TEST(FileReadingRules, AHeaderRecordAsTheToolWritesItKeepsItsFieldsWhateverTheyHold) {
    // Fields with quotes and commas, at the tool's columns.
    std::string record = std::string("202612170930") + std::string(178, ' ');
    for (size_t comma : USER_HEADER_RECORD_COMMAS) record[comma] = ',';
    record.replace(13, 7, "\"A,B\"\"C");
    record.replace(38, 3, "\"\"\"");
    EXPECT_TRUE(IsHeaderRecordAsWritten(record));
    EXPECT_EQ(HeaderRecordFields(record), record);
    // A CR CR LF line end: the line to its last field's text.
    const std::string taken = FindInDataFile(record + "\r\r\n" + BOOK_HEADER).headerLine;
    EXPECT_TRUE(record.starts_with(taken) && taken.ends_with(",\"\"\"")) << taken;
    // As a spreadsheet quotes its cells: unquoted, the commas in them kept.
    EXPECT_EQ(HeaderRecordFields("\"202612170930\",\"A,B\",\"\"\"C\""), "202612170930,A,B,\"C");
    EXPECT_EQ(HeaderRecordFields("202612170930,\"open"), "202612170930,\"open");
}

}  // namespace

namespace {

// A file whose last line ends in a CR without its LF: the refusals look at
// that line without the CR, as the readers read it.
TEST(FileReadingRules, ALastLineEndedByACrAloneIsJudgedAsTheReadersReadIt) {
    FileReadReport report;
    for (auto [kind, bytes] : {std::pair{FILE_KIND_SPEED_DIAL, std::string("0001,0311,a,,1,01,0\r")},
                               {FILE_KIND_EXTENSIONS, std::string("101,201,a,b\r")},
                               {FILE_KIND_SPEED_DIAL, BOOK_HEADER + "0001,0311,a,,1,01,0\r"}}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(RefusalOf(kind, bytes, report), 0);
        EXPECT_EQ(FindInDataFile(bytes).csv.firstLines.back().back(), bytes[bytes.size() - 2]);
    }
}

}  // namespace
