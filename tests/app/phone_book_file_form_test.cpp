// The phone-book file dialog's logic on the real phone-book code, with the
// file dialogs, message boxes, free-space query and cursor faked and the
// files in folders of the test's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/phone_book_file_form.h"
#include "app/texts.h"
#include "phonebook/texts.h"
#include "engine/system_image.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/received_documents.h"
#include "phonebook/speed_dial.h"
#include "phonebook/xml_reader.h"
#include "platform/scoped_seam.h"
#include "platform/disk_space.h"
#include "platform/file_dialog.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "testing/fake_disk_space.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_message_box.h"
#include "testing/fake_wait_cursor.h"
#include "tests/support/folder_files.h"
#include "tests/support/file_form_fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"
#include "web/form_requests.h"
#include "web/image_lock.h"

namespace {

std::vector<uint8_t> PhoneBookBytes() { return std::vector<uint8_t>(std::begin(g_phoneBook), std::end(g_phoneBook)); }

std::string UserFields() { return std::string(reinterpret_cast<const char*>(UserHeaderFields), 168); }

void StoreSpeedDial(uint16_t n, const char* number, const std::string& name) {
    SpeedDialRecord r;
    r.Clear();
    std::strcpy(r.Number(), number);
    std::strcpy(r.Name(), name.c_str());
    std::strcpy(r.Reading(), "ｱｲｳ"_sjis.c_str());
    std::strcpy(r.Usage(), "1");
    std::strcpy(r.Group(), "02");
    r.LineGroup() = '3';
    ASSERT_EQ(StoreSpeedDialEntry(n, r), 1);
}

void StoreExtension(uint16_t position, const char* number, const std::string& name) {
    ExtensionDirectoryEntry e;
    e.Clear();
    std::strcpy(e.Number(), number);
    std::strcpy(e.Name(), name.c_str());
    std::strcpy(e.Reading(), "ｴｲｷﾞｮｳ"_sjis.c_str());
    ASSERT_EQ(StoreExtensionDirectoryEntry(0, position, e), 1);
}

class PhoneBookFileFormTest : public ImageTest, protected FileFormFakes {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2024, 6, 1, 10, 20, 30});
        // The operation's own files go to a folder of the test, which shows
        // that none is left behind.
        const char* tmp = std::getenv("TMPDIR");
        if (tmp) savedTmp = tmp;
        hadTmp = tmp != nullptr;
        setenv("TMPDIR", scratch.Path().c_str(), 1);
        std::memcpy(UserHeaderFields, "OWNER NAME", 10);
        std::memcpy(UserHeaderFields + 64, "ABC123", 6);
        form.Busy().SetView([this](bool busy) { views.push_back(busy); });
    }
    void TearDown() override {
        if (hadTmp) {
            setenv("TMPDIR", savedTmp.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        ResetLocalClock();
        EXPECT_TRUE(Names(scratch.Path()).empty());
        EXPECT_FALSE(form.Busy().IsBusy());
    }

    // Runs one button of the dialog opened for reading or saving.
    void Press(int mode, int kind) {
        g_fileDialogMode = mode;
        form.OnInitDialog();
        EXPECT_EQ(kind == DATA_FILE_SPEED_DIAL ? form.SelectSpeedDialFile() : form.SelectExtensionFile(),
                  kind == DATA_FILE_SPEED_DIAL ? IDC_SPEED_DIAL_FILE : IDC_EXTENSION_FILE);
        EXPECT_EQ(g_phoneBookFileKind, kind);
    }
    void Save(int kind, const std::string& path) {
        dialogs.Answer(path);
        Press(FILE_DIALOG_SAVE, kind);
    }
    void Read(int kind, const std::string& path) {
        dialogs.Answer(path);
        Press(FILE_DIALOG_READ, kind);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    TempFolder folder;
    TempFolder scratch;
    std::string savedTmp;
    bool hadTmp = false;
    PhoneBookFileForm form;
    std::vector<bool> views;
};

TEST_F(PhoneBookFileFormTest, DocumentsAndCsvFilesSavedAndReadBack) {
    struct Case {
        const char* speedDial;
        const char* extensions;
        const char* start;  // how the saved files begin
    } cases[] = {
        {"book.dat3", "book.dat4", "<?xml"},
        {"book.csv", "ext.csv", "202406011020,OWNER NAME"},
    };
    StoreSpeedDial(0, "0312345678", "東京本社"_sjis);
    StoreSpeedDial(9999, "090-1111-2222", "ソフト"_sjis);
    StoreExtension(205, "2001", "営業部"_sjis);
    const std::vector<uint8_t> book = PhoneBookBytes();
    const std::string fields = UserFields();
    // A user's own files beside the chosen one stay as they are.
    TempFolder::WriteBytes(folder.File("sys-tan.txt"), "mine");
    TempFolder::WriteBytes(folder.File("naisen.txt"), "mine too");
    TempFolder::WriteBytes(folder.File("phone.tmp"), "neighbour");
    TempFolder::WriteBytes(folder.File("book.tmp"), "neighbour");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedDial);
        const std::string speedDial = folder.File(c.speedDial);
        const std::string extensions = folder.File(c.extensions);
        Save(DATA_FILE_SPEED_DIAL, speedDial);
        EXPECT_EQ(g_chosenFileFolder, folder.Path() + "/");
        Save(DATA_FILE_EXTENSIONS, extensions);
        const std::string speedDialText = FileText(speedDial);
        const std::string extensionText = FileText(extensions);
        EXPECT_EQ(speedDialText.rfind(c.start, 0), 0u);
        EXPECT_EQ(extensionText.rfind(c.start, 0), 0u);

        ClearPhoneBookImage();
        BlankUserHeaderFields();
        g_phoneBookLoaded = 0;
        Read(DATA_FILE_SPEED_DIAL, speedDial);
        EXPECT_EQ(UserFields(), fields);
        EXPECT_EQ(g_phoneBookLoaded, 1);
        BlankUserHeaderFields();
        Read(DATA_FILE_EXTENSIONS, extensions);
        EXPECT_EQ(UserFields(), fields);
        EXPECT_EQ(PhoneBookBytes(), book);
        EXPECT_EQ(std::memcmp(g_phoneBookWorking, g_phoneBook, sizeof g_phoneBook), 0);
        EXPECT_EQ(FileText(speedDial), speedDialText);
        EXPECT_EQ(FileText(extensions), extensionText);
    }
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(FileText(folder.File("sys-tan.txt")), "mine");
    EXPECT_EQ(FileText(folder.File("naisen.txt")), "mine too");
    EXPECT_EQ(FileText(folder.File("phone.tmp")), "neighbour");
    EXPECT_EQ(FileText(folder.File("book.tmp")), "neighbour");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"sys-tan.txt", "naisen.txt", "phone.tmp", "book.tmp",
                                                           "book.dat3", "book.dat4", "book.csv", "ext.csv"}));
    // Every operation entered the busy state once and left it.
    std::vector<bool> eight;
    for (int i = 0; i < 8; ++i) eight.insert(eight.end(), {true, false});
    EXPECT_EQ(views, eight);
    EXPECT_EQ(cursor.Calls(), eight);

    // The requests: title, filter and suffix of the kind.
    const auto requests = dialogs.Requests();
    ASSERT_EQ(requests.size(), 8u);
    EXPECT_EQ(requests[0].mode, FileDialogMode::Save);
    EXPECT_EQ(requests[0].title, "ファイルの保存"_sjis);
    EXPECT_EQ(requests[0].filter, "dat3ﾌｧｲﾙ (*.dat3);;csvﾌｧｲﾙ (*.csv)"_sjis);
    EXPECT_EQ(requests[0].defaultSuffix, "dat3");
    EXPECT_EQ(requests[3].mode, FileDialogMode::Open);
    EXPECT_EQ(requests[3].title, "ファイルの選択"_sjis);
    EXPECT_EQ(requests[3].filter, "dat4ﾌｧｲﾙ (*.dat4);;csvﾌｧｲﾙ (*.csv)"_sjis);
    EXPECT_EQ(requests[3].defaultSuffix, "dat4");
}

// A group typed with one digit in the web editor is kept as the tool writes
// a group, two digits: each file of the book reads back without a word and
// is saved again as the same bytes.
TEST_F(PhoneBookFileFormTest, AGroupTypedWithOneDigitReadsBackWithoutAWordToTheSameBytes) {
    int posted = 0;
    ApplyFormRequest("\\hoshu\\16tansyuku_1.html",
                     "m070_0000n1=0312345678&m070_0000n2=A&m070_0000n3=&m070_0000n4=1&m070_0000n5=6&m070_0000n6=3&"
                     "m070_0001n1=0451112222&m070_0001n2=B&m070_0001n3=&m070_0001n4=2&m070_0001n5=12&m070_0001n6=0",
                     posted);
    SyncPhoneBookCopies(1);
    const auto group = [] {
        SpeedDialTexts texts;
        ReadSpeedDialTexts(0, texts);
        return std::string(texts.group);
    };
    ASSERT_EQ(group(), "06");
    for (const char* name : {"book.dat3", "book.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        Save(DATA_FILE_SPEED_DIAL, path);
        const std::string saved = FileText(path);
        ClearPhoneBookImage();
        Read(DATA_FILE_SPEED_DIAL, path);
        EXPECT_EQ(group(), "06");
        Save(DATA_FILE_SPEED_DIAL, path);
        EXPECT_EQ(FileText(path), saved);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PhoneBookFileFormTest, NamesComeBackByteForByteWhateverTheyHold) {
    // What looks like a reference, and characters that code page 932 holds
    // under two codes (纊 at ED 40 and FA 5C, ≒ at 87 90 and 81 E0), in names
    // and readings; then "&" alone as well.
    StoreSpeedDial(8, "0612345679", "A&amp;B");
    StoreSpeedDial(9, "0612345670", "X&#44;Y&lt;");
    StoreSpeedDial(10, "0612345671", "\xED\x40\x87\x90");
    StoreExtension(102, "102", "\xED\x40&gt;");
    SpeedDialRecord reading;
    LoadSpeedDialEntry(9, reading);
    std::strcpy(reading.Reading(), "&quot;R&amp;D");
    ASSERT_EQ(StoreSpeedDialEntry(9, reading), 1);
    for (bool bare : {false, true}) {
        if (bare) {
            StoreSpeedDial(7, "0612345678", "A&B商会"_sjis);
            StoreExtension(101, "101", "R&D");
        }
        const std::vector<uint8_t> book = PhoneBookBytes();
        // The documents load as XML; and when their USER line cannot (an "&"
        // in a user header field), they keep their rows as they are for the
        // text converter.
        for (const char* field : {"OWNER", "O&WNER"}) {
            SCOPED_TRACE(testing::Message() << bare << " " << field);
            const std::string first = (field + std::string(24, ' ')).substr(0, 24);
            std::memcpy(UserHeaderFields, first.data(), first.size());
            Save(DATA_FILE_SPEED_DIAL, folder.File("amp.dat3"));
            Save(DATA_FILE_EXTENSIONS, folder.File("amp.dat4"));
            const bool loads = std::strchr(field, '&') == nullptr;
            for (const char* name : {"amp.dat3", "amp.dat4"}) {
                CXmlDocumentReader reader;
                EXPECT_EQ(reader.Load(folder.File(name).c_str()), loads ? 1 : 0) << name;
            }
            EXPECT_EQ(FileText(folder.File("amp.dat3")).find("A&amp;amp;B") != std::string::npos, loads);
            ClearPhoneBookImage();
            Read(DATA_FILE_SPEED_DIAL, folder.File("amp.dat3"));
            Read(DATA_FILE_EXTENSIONS, folder.File("amp.dat4"));
            EXPECT_EQ(PhoneBookBytes(), book);
            EXPECT_EQ(UserFields().substr(0, 24), first);
        }
    }
    EXPECT_TRUE(Messages().empty());

    // A document as the format writes its rows, unescaped, reads as XML
    // does: its references stand for their characters.
    ClearPhoneBookImage();
    TempFolder::WriteBytes(folder.File("plain.dat3"),
                           "<root>\r\n<USER>\r\n202401011200,PLAIN\r\n</USER>\r\n<systan>\r\n"
                           "0000,0312345678,A&amp;B,,1,01,0,\r</systan>\r\n</root>");
    Read(DATA_FILE_SPEED_DIAL, folder.File("plain.dat3"));
    SpeedDialRecord r;
    LoadSpeedDialEntry(0, r);
    EXPECT_STREQ(r.Name(), "A&B");

    // Lines ended by LF alone, and a short USER line: found and read all the
    // same, the rows not taken into the header record.
    ClearPhoneBookImage();
    BlankUserHeaderFields();
    TempFolder::WriteBytes(folder.File("lf.dat3"),
                           "<root>\n<USER>\n202401011200,SHORT\n</USER>\n<systan>\n"
                           "0000,0312345678,N&1,,1,01,0,\r0001,0398765432,N2,,1,01,0,\r</systan>\n</root>");
    Read(DATA_FILE_SPEED_DIAL, folder.File("lf.dat3"));
    EXPECT_TRUE(Messages().empty());
    LoadSpeedDialEntry(0, r);
    EXPECT_STREQ(r.Number(), "0312345678");
    LoadSpeedDialEntry(1, r);
    EXPECT_STREQ(r.Number(), "0398765432");
    EXPECT_EQ(UserFields().substr(0, 6), "SHORT ");
}

TEST_F(PhoneBookFileFormTest, AFileWithoutRowsOfItsKindIsToldAndChangesNothing) {
    StoreSpeedDial(3, "0311112222", "Kept"_sjis);
    StoreExtension(201, "2001", "Kept"_sjis);
    const std::vector<uint8_t> book = PhoneBookBytes();
    const std::string fields = UserFields();
    const std::string history =
        "202401011200,FROM HISTORY\r\n項番,発信日付\r\n1,2024/01/01,,,201,A,1,,,,,,,,,\r\n"_sjis;
    const std::string user = "<root>\r\n<USER>\r\n202401011200,FROM DOCUMENT\r\n</USER>\r\n";
    const std::string noRows = "\nファイルに電話帳データがありません。\n"_sjis;
    const std::string noExtensionRows = "\nファイルに内線電話帳データがありません。\n"_sjis;
    const std::string crOnly =
        "\nこのファイルの改行コードは CR だけです。\n改行コードを「CR+LF」（Windows 形式）にして保存し直してから読み込んでください。\n"_sjis;
    struct Case {
        const char* name;
        int kind;
        std::string content;
        std::string message;
    } cases[] = {
        // A call history whose header line has two of its columns.
        {"history.csv", DATA_FILE_SPEED_DIAL, history,
         "\nこのファイルの見出しの行は内線着信履歴の列の並びと違います（「発信時刻」の列がありません）。\n列を本ツールが書き出す並び「"_sjis +
             std::string(CALL_HISTORY_EXPORT_CSV_HEADER, std::strlen(CALL_HISTORY_EXPORT_CSV_HEADER) - 2) +
             "」に戻して保存し直してから読み込んでください。\n"_sjis},
        // Without its header line, by its rows' shape.
        {"history-rows.csv", DATA_FILE_SPEED_DIAL, "202401011200,FROM HISTORY\r\n1,2024/01/01,,,201,A,1,,,,,,,,,\r\n",
         "\nこのファイルには種類を示す見出しの行がなく、その行は電話帳の行の形ではありません（内線着信履歴の行の形をし"
         "ています）。\n"
         "内線着信履歴のファイルなら「内線着信履歴ファイルデータ読込」ボタンで読み込んでください。\n電話帳のファイルな"
         "ら、1 行目に"
         "見出しの行「短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G」を入れて保存し直してから読み込んでください。\n"_sjis},
        // Below a line of text, a header line with two of the history's
        // columns.
        {"history2.csv", DATA_FILE_EXTENSIONS, "header\r\n項番,発信日付\r\n"_sjis,
         "\nこのファイルの見出しの行は内線着信履歴の列の並びと違います（「発信時刻」の列がありません）。\n列を本ツールが書き出す並び「"_sjis +
             std::string(CALL_HISTORY_EXPORT_CSV_HEADER, std::strlen(CALL_HISTORY_EXPORT_CSV_HEADER) - 2) +
             "」に戻して保存し直してから読み込んでください。\n"_sjis},
        {"title-only.csv", DATA_FILE_EXTENSIONS, "header\r\n\r\n"_sjis, noExtensionRows},
        // Lines that a CR alone ends are refused as such.
        {"cr-only.csv", DATA_FILE_SPEED_DIAL, "header\r0000,0312345678,A,,1,01,0\r", crOnly},
        {"empty.dat3", DATA_FILE_SPEED_DIAL, user + "<systan>\r\n</systan>\r\n</root>", noRows},
        {"empty.dat4", DATA_FILE_EXTENSIONS, user + "<naisen>\r\n</naisen>\r\n</root>", noExtensionRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        TempFolder::WriteBytes(folder.File(c.name), c.content);
        Read(c.kind, folder.File(c.name));
        ASSERT_EQ(boxes.CallCount(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.message);
        EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
        EXPECT_EQ(boxes.Calls()[0].icon, MB_ICONWARNING);
        EXPECT_EQ(PhoneBookBytes(), book);
        EXPECT_EQ(UserFields(), fields);
    }
}

TEST_F(PhoneBookFileFormTest, TheOtherKindsCsvFileIsRefusedWithItsKindAndChangesNothing) {
    // Read through the other button, the speed-dial list's rows would give
    // positions 101-160 and 201-248 new extension numbers.
    StoreSpeedDial(101, "0311112222", "Kept"_sjis);
    StoreExtension(101, "2001", "Kept"_sjis);
    Save(DATA_FILE_SPEED_DIAL, folder.File("book.csv"));
    Save(DATA_FILE_EXTENSIONS, folder.File("ext.csv"));
    std::memcpy(UserHeaderFields, "LATER", 5);
    const std::vector<uint8_t> book = PhoneBookBytes();
    const std::string fields = UserFields();
    struct Case {
        const char* file;
        int kind;  // the button
        std::string message;
    } cases[] = {
        {"book.csv", DATA_FILE_EXTENSIONS, "\nこのファイルは電話帳のファイルです。\n"_sjis},
        {"ext.csv", DATA_FILE_SPEED_DIAL, "\nこのファイルは内線電話帳のファイルです。\n"_sjis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.Clear();
        Read(c.kind, folder.File(c.file));
        ASSERT_EQ(boxes.CallCount(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, c.message);
        EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
        EXPECT_EQ(boxes.Calls()[0].icon, MB_ICONWARNING);
        EXPECT_EQ(PhoneBookBytes(), book);
        EXPECT_EQ(UserFields(), fields);
        EXPECT_EQ(g_phoneBookLoaded, 0);
    }
}

TEST_F(PhoneBookFileFormTest, OnlyTheFirstPartOfAHugeDocumentIsRead) {
    // A document behind a first line as long as the part that is read (sparse,
    // so that the file costs no disk): it is not found, as in a file of any
    // size picked by mistake.
    StoreSpeedDial(3, "0311112222", "Kept"_sjis);
    const std::vector<uint8_t> book = PhoneBookBytes();
    const std::string path = folder.File("huge.dat3");
    TempFolder::WriteBytes(path, "x");
    std::filesystem::resize_file(path, PHONE_BOOK_DOCUMENT_LIMIT);
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail << "\r\n<USER>\r\n202401011200,HUGE\r\n</USER>\r\n<systan>\r\n0000,0312345678,A,,1,01,0,\r"
                "</systan>\r\n</root>";
    }
    Read(DATA_FILE_SPEED_DIAL, path);
    EXPECT_EQ(Messages(), std::vector<std::string>{"\nファイルデータ取得エラー発生\n"_sjis});
    EXPECT_EQ(PhoneBookBytes(), book);
}

TEST_F(PhoneBookFileFormTest, TheRowsPastWhatIsReadAreCountedWithTheImageFree) {
    // A speed-dial file whose stream ends at a line's end, then rows past it.
    std::string file(190, ' ');
    file.replace(0, 12, "202401011200");
    file += "\r\n" + "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis + "0000,0311110000,a,,1,01,0\r\n";
    const size_t cut = USER_HEADER_RECORD_SIZE + 1920000;
    while (cut - file.size() >= 2000) file += std::string(998, 'x') + "\r\n";
    file += std::string(cut - file.size() - 2, 'x') + "\r\n";
    const int cutLine = 1 + int(std::count(file.begin(), file.end(), '\n'));
    const std::string row = "0001,0311,a,,1,01,0\r\n";
    // Rows past the stream for more than one piece of the count.
    int rowsPast = 0;
    for (std::string rows; rows.size() < (size_t{1} << 18); ++rowsPast) rows += row, file += row;
    const std::string path = folder.File("huge.csv");
    TempFolder::WriteBytes(path, file);

    // At each piece of the rest that the count reads, another thread (a
    // page request's) tries the image's lock: it must be free then.
    static int pieces, piecesWithLockFree;
    pieces = piecesWithLockFree = 0;
    const ScopedSeam<RestPieceSeam, SetRestPieceSeam> seam([] {
        ++pieces;
        std::thread([] {
            if (ImageLock.try_lock()) {
                ++piecesWithLockFree;
                ImageLock.unlock();
            }
        }).join();
    });
    Read(DATA_FILE_SPEED_DIAL, path);
    EXPECT_GT(pieces, 0);
    EXPECT_EQ(piecesWithLockFree, pieces);
    EXPECT_EQ(Messages(), std::vector<std::string>{"\n1 行を読み込みました。\n"_sjis + std::to_string(rowsPast) +
                                                   " 行は読み込めませんでした（最初は "_sjis + std::to_string(cutLine) +
                                                   " 行目）。\n"_sjis});
}

TEST_F(PhoneBookFileFormTest, ReadsThatFail) {
    StoreSpeedDial(3, "0311112222", "Kept"_sjis);
    const std::vector<uint8_t> book = PhoneBookBytes();
    // A read that fails changes nothing, the user header fields included:
    // the next save carries them as they were.
    const std::string fields = UserFields();
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        // No "<USER>" line.
        {"nouser.dat3", "<?xml version=\"1.0\"?>\r\n<root>\r\n<systan>\r\n0001,1,,,1,01,0,\r</systan>\r\n</root>"},
        // A USER line, but no rows follow.
        {"norows.dat3", "<root>\r\n<USER>\r\n202401011200,FROMFILE\r\n</USER>\r\n</root>"},
        // A CSV data file in capitals is read as a document: no "<systan>".
        {"X.CSV", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        if (c.content.empty()) {
            SetDataFileLocation(folder.Path() + "/", c.name);
            ASSERT_EQ(ExportDataFile(DATA_FILE_SPEED_DIAL), 0);
        } else {
            TempFolder::WriteBytes(path, c.content);
        }
        const std::string before = FileText(path);
        boxes.Clear();
        Read(DATA_FILE_SPEED_DIAL, path);
        ASSERT_EQ(boxes.CallCount(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "\nファイルデータ取得エラー発生\n"_sjis);
        EXPECT_EQ(boxes.Calls()[0].caption, ERROR_CAPTION);
        EXPECT_EQ(boxes.Calls()[0].icon, MB_ICONWARNING);
        EXPECT_EQ(PhoneBookBytes(), book);
        EXPECT_EQ(UserFields(), fields);
        EXPECT_EQ(g_phoneBookLoaded, 0);
        EXPECT_EQ(FileText(path), before);
        EXPECT_FALSE(form.Busy().IsBusy());
    }
}

TEST_F(PhoneBookFileFormTest, TheOpenDialogAsksAgainAndCancelStillRefreshesTheCopies) {
    StoreSpeedDial(5, "0355556666", "Current"_sjis);
    g_phoneBookWorking[0] ^= 0xFF;
    g_phoneBookStaging[1] ^= 0xFF;
    dialogs.Answer(folder.File("missing.dat3"));
    dialogs.Answer(folder.Path());  // a folder cannot be read as a file
    dialogs.AnswerCancel();
    Press(FILE_DIALOG_READ, DATA_FILE_SPEED_DIAL);

    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, " ファイルが見つかりません。再度ファイルを選択して下さい。"_sjis);
    EXPECT_EQ(calls[0].caption, "ファイルの確認"_sjis);
    EXPECT_EQ(calls[1].text,
              "ファイルが読み込めません。\n\n他のアプリケーションで使用していないか、確認して下さい。"_sjis);
    EXPECT_EQ(calls[1].caption, "オープンエラー"_sjis);
    for (const auto& call : calls) EXPECT_EQ(call.icon, MB_ICONWARNING);
    EXPECT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_TRUE(views.empty());
    EXPECT_EQ(g_phoneBookLoaded, 0);
    EXPECT_EQ(std::memcmp(g_phoneBookWorking, g_phoneBook, sizeof g_phoneBook), 0);
    EXPECT_EQ(std::memcmp(g_phoneBookStaging, g_phoneBook, sizeof g_phoneBook), 0);

    // A cancelled save changes nothing.
    Press(FILE_DIALOG_SAVE, DATA_FILE_EXTENSIONS);
    EXPECT_TRUE(Names(folder.Path()).empty());
    EXPECT_EQ(boxes.CallCount(), 2u);
}

TEST_F(PhoneBookFileFormTest, FreeSpaceNeededBeforeASave) {
    struct Case {
        int kind;
        bool memory990;
        uint64_t needed;
    } cases[] = {
        {DATA_FILE_SPEED_DIAL, false, 12000},
        {DATA_FILE_SPEED_DIAL, true, 12000},
        {DATA_FILE_EXTENSIONS, false, 4000},
        {DATA_FILE_EXTENSIONS, true, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.memory990);
        g_speedDialMemoryMode[0] = c.memory990 ? SPEED_DIAL_MEMORY_990 : 1;
        EXPECT_EQ(PhoneBookSaveBytesNeeded(c.kind), c.needed);
        for (uint64_t free : {c.needed - 1, c.needed}) {
            FakeDiskSpace space(free);
            ScopedDiskSpace use(&space);
            boxes.Clear();
            const std::string path = folder.File(c.kind == DATA_FILE_SPEED_DIAL ? "s.dat3" : "e.dat4");
            std::filesystem::remove(path);
            Save(c.kind, path);
            EXPECT_EQ(space.Folders(), std::vector<std::string>{folder.Path() + "/"});
            const bool enough = free >= c.needed;
            EXPECT_EQ(std::filesystem::exists(path), enough) << free;
            EXPECT_EQ(Messages(), enough ? std::vector<std::string>{}
                                         : std::vector<std::string>{"\n空き容量が不足しています。\n"_sjis});
        }
    }
    // A failed query lets the save go on.
    FakeDiskSpace unknown(std::nullopt);
    ScopedDiskSpace use(&unknown);
    Save(DATA_FILE_SPEED_DIAL, folder.File("unknown.dat3"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("unknown.dat3")));
}

TEST_F(PhoneBookFileFormTest, ASaveThroughALinkWritesTheFileItLeadsTo) {
    StoreSpeedDial(2, "0322223333", "Shared"_sjis);
    std::filesystem::create_directory(folder.File("shared"));
    for (const char* name : {"book.dat3", "book.csv"}) {
        SCOPED_TRACE(name);
        const std::string shared = folder.File(std::string("shared/") + name);
        TempFolder::WriteBytes(shared, "old");
        std::filesystem::create_symlink(shared, folder.File(name));
        Save(DATA_FILE_SPEED_DIAL, folder.File(name));
        EXPECT_TRUE(std::filesystem::is_symlink(folder.File(name)));
        EXPECT_NE(FileText(shared).find("0002,0322223333,Shared,"), std::string::npos);
    }
    EXPECT_TRUE(Messages().empty());

    // A chosen name that is a folder is refused with a message that names
    // it and what it is.
    std::filesystem::create_directory(folder.File("folder.dat3"));
    Save(DATA_FILE_SPEED_DIAL, folder.File("folder.dat3"));
    EXPECT_EQ(
        Messages(),
        std::vector<std::string>{
            "保存先「"_sjis + folder.File("folder.dat3") +
            "」は通常のファイルではない（名前付きパイプ、デバイスまたはフォルダである）ため、保存できません。"
            "自分だけが書き込めるフォルダ（例えば「mkdir -m 700 ~/pbx」で作ったフォルダ）を選んで保存し直してください。"_sjis});
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("folder.dat3")));
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"shared", "book.dat3", "book.csv", "folder.dat3"}));
    EXPECT_EQ(Names(folder.File("shared")), (std::set<std::string>{"book.dat3", "book.csv"}));
}

TEST_F(PhoneBookFileFormTest, TheCsvPathLimitHoldsForTheChosenPath) {
    StoreSpeedDial(4, "0344445555", "Deep"_sjis);
    // A folder whose "a.csv" is a path of exactly 260 bytes: saved and read
    // back, though the names written on the way are longer.
    const std::string deep = folder.Path() + "/" + std::string(260 - folder.Path().size() - 7, 'd');
    std::filesystem::create_directory(deep);
    const std::string path = deep + "/a.csv";
    ASSERT_EQ(path.size(), DATA_FILE_PATH_LIMIT);
    Save(DATA_FILE_SPEED_DIAL, path);
    EXPECT_TRUE(Messages().empty());
    ClearPhoneBookImage();
    Read(DATA_FILE_SPEED_DIAL, path);
    EXPECT_TRUE(Messages().empty());
    SpeedDialRecord r;
    LoadSpeedDialEntry(4, r);
    EXPECT_STREQ(r.Number(), "0344445555");

    // One byte more is refused, and nothing is written.
    Save(DATA_FILE_SPEED_DIAL, deep + "/ab.csv");
    EXPECT_EQ(Messages(), std::vector<std::string>{"\nファイルデータ保存エラー発生\n"_sjis});
    EXPECT_EQ(Names(deep), std::set<std::string>{"a.csv"});
}

TEST_F(PhoneBookFileFormTest, AFailedSaveLeavesTheOldFileWhole) {
    StoreSpeedDial(1, "0311112222", "New"_sjis);
    for (const char* name : {"old.dat3", "old.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        const std::string old(3000, 'o');
        TempFolder::WriteBytes(path, old);
        boxes.Clear();
        views.clear();
        {
            FileSizeLimit limit(4096);
            Save(DATA_FILE_SPEED_DIAL, path);
        }
        ASSERT_EQ(boxes.CallCount(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, "\nファイルデータ保存エラー発生\n"_sjis);
        EXPECT_EQ(FileText(path), old);
        EXPECT_EQ(views, (std::vector<bool>{true, false}));
        EXPECT_EQ(cursor.Calls().back(), false);
    }
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"old.dat3", "old.csv"}));
}

}  // namespace
