#include "app/received_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/folder_gate.h"
#include "platform/local_clock.h"
#include "platform/owned_descriptor.h"
#include "platform/scoped_seam.h"
#include "tests/support/another_user.h"
#include "tests/support/attack_tree.h"
#include "tests/support/folder_files.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

class CallHistoryFileTest : public ImageTest {
protected:
    static std::string Row(int64_t item, const std::string& date) {
        return std::to_string(item) + "," + date + ",1200,1201,101,A,1,B,1,,C,1,1202,60,1,0\r\n";
    }
    static std::string DateOf(int slot) { return g_callHistory[slot].Text(CallHistoryField::Date); }
    bool Read(const std::string& content) {
        TempFolder::WriteBytes(folder.File("naityaklog.txt"), content);
        return ReadCallHistoryFile(folder.File("naityaklog.txt"));
    }
    static std::string HeaderLine(const std::string& firstField) {
        return "202401021304," + firstField + std::string(24 - firstField.size(), ' ') + "," + std::string(24, ' ') +
               "," + std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(72, ' ') + ",    \r\n";
    }
    static std::string FirstField() { return std::string(reinterpret_cast<const char*>(UserHeaderFields), 24); }

    TempFolder folder;
    const std::string csvHeader = "項番,発信日付\r\n"_sjis;
};

TEST_F(CallHistoryFileTest, TheFirstLineGivesTheUserFieldsOnlyWhenItBeginsWithTwo) {
    std::memcpy(UserHeaderFields, "earlier", 7);
    ASSERT_TRUE(Read(""));
    EXPECT_EQ(FirstField(), std::string(24, ' '));
    for (int slot = 0; slot < CALL_HISTORY_SLOTS; ++slot) ASSERT_EQ(g_callHistory[slot].ItemNumber(), 0) << slot;

    ASSERT_TRUE(Read(HeaderLine("SITE A") + csvHeader + Row(1, "20240101")));
    EXPECT_EQ(FirstField(), "SITE A" + std::string(18, ' '));
    EXPECT_EQ(DateOf(0), "20240101");

    // A first line that is not a header record is still not a row, and the
    // second line is dropped whatever it holds.
    ASSERT_TRUE(Read(Row(5, "20240105") + Row(6, "20240106") + Row(7, "20240107")));
    EXPECT_EQ(FirstField(), std::string(24, ' '));
    EXPECT_EQ(g_callHistory[4].ItemNumber(), 0);
    EXPECT_EQ(g_callHistory[5].ItemNumber(), 0);
    EXPECT_EQ(DateOf(6), "20240107");
}

TEST_F(CallHistoryFileTest, RowsGoToTheirItemsAndTheRestOfTheStoreStays) {
    for (int item = 1; item <= 50; ++item) {
        CallHistoryRecord record;
        record.SetItemNumber(uint16_t(item));
        record.SetText(CallHistoryField::Date, "imported");
        StoreCallHistoryRecord(uint16_t(item - 1), record);
    }
    std::string rows;
    for (int item = 1; item <= 10; ++item) rows += Row(item, "new");
    rows += Row(3, "later");  // two rows of one item: the later one stays
    for (int64_t item : {0LL, 3001LL, 65537LL}) rows += Row(item, "nowhere");
    rows += ",nowhere,\r\nx,nowhere,\r\n";  // empty and not numeric
    ASSERT_TRUE(Read(HeaderLine("") + csvHeader + rows));
    EXPECT_EQ(DateOf(0), "new");
    EXPECT_EQ(DateOf(2), "later");
    EXPECT_EQ(DateOf(9), "new");
    EXPECT_EQ(DateOf(10), "imported");
    EXPECT_EQ(DateOf(49), "imported");
    EXPECT_EQ(g_callHistory[50].ItemNumber(), 0);
    EXPECT_EQ(g_callHistory[CALL_HISTORY_SLOTS - 1].ItemNumber(), 0);
}

TEST_F(CallHistoryFileTest, AtMostThreeThousandAndOneRowsAreRead) {
    // Row k holds item (k - 1) % 3000 + 1: row 3,001 names item 1 again, row
    // 3,002 item 2.
    std::string rows;
    for (int k = 1; k <= 3100; ++k) rows += Row((k - 1) % 3000 + 1, k <= 3000 ? "first" : "second");
    ASSERT_TRUE(Read(HeaderLine("") + csvHeader + rows));
    EXPECT_EQ(DateOf(0), "second");
    EXPECT_EQ(DateOf(1), "first");
    EXPECT_EQ(DateOf(2999), "first");
}

TEST_F(CallHistoryFileTest, AMissingFileChangesNothing) {
    std::memcpy(UserHeaderFields, "earlier", 7);
    EXPECT_FALSE(ReadCallHistoryFile(folder.File("naityaklog.txt")));
    EXPECT_EQ(FirstField().substr(0, 7), "earlier");
}

// "data-set.txt" as the test reads it back.
std::string ReadAll(const std::string& path) { return FileText(path); }

// A folder of the test's own for "data-set.txt" and the command-data files.
class DataSetFileTest : public ImageTest {
protected:
    TempFolder folder;
    // The folder as the link holds it.
    OwnedDescriptor dataFolder{::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
};

TEST_F(DataSetFileTest, DataSetFileIsTheBlankHeaderThenTheCommandDataRecords) {
    ScopedLocalClock clock(LocalDateTime{2024, 3, 4, 5, 6, 7});
    std::memcpy(UserHeaderFields, "not copied", 10);  // the header's fields stay blank
    const std::string header = "202403040506," + std::string(24, ' ') + "," + std::string(24, ' ') + "," +
                               std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(72, ' ') +
                               ",    \n" + std::string(1, '\0');
    ASSERT_EQ(header.size(), 192u);
    ASSERT_TRUE(WriteDataSetFile(dataFolder.Get()));
    EXPECT_EQ(ReadAll(folder.File("data-set.txt")), header);
    // Readable by the user alone, and made anew: another name of the old
    // file (a hard link) keeps what it held.
    struct stat st {};
    ASSERT_EQ(::stat(folder.File("data-set.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::link(folder.File("data-set.txt").c_str(), folder.File("other-name.txt").c_str()), 0);

    auto record = [](const std::string& text) {
        std::string r = text;
        r.resize(192, '\0');
        return r;
    };
    // Two records after the header record, each with leading blanks; a
    // short last chunk is written as far as it goes.
    TempFolder::WriteBytes(folder.File("dset-100.txt"),
                           record("skipped header") + record("  \t*100#1#") + record("\r\n *100#2#") + " \ntail");
    TempFolder::WriteBytes(folder.File("dset-000.txt"), record("header") + record("first"));
    TempFolder::WriteBytes(folder.File("dset-900.txt"), record("header") + record("never read"));
    TempFolder::WriteBytes(folder.File("dset-9000.txt"), record("header") + record("last"));
    TempFolder::WriteBytes(folder.File("dset-200.txt"), "shorter than its header");
    ASSERT_TRUE(WriteDataSetFile(dataFolder.Get()));
    EXPECT_EQ(ReadAll(folder.File("data-set.txt")), header + "first*100#1#*100#2#taillast");
    EXPECT_EQ(ReadAll(folder.File("other-name.txt")), header);

    EXPECT_FALSE(WriteDataSetFile(-1));
}

TEST_F(DataSetFileTest, OnlyTheUsersOwnCommandDataFilesAreCopied) {
    const auto record = [](const std::string& text) {
        std::string r = text;
        r.resize(192, '\0');
        return r;
    };
    // A link of the user's own to a file of the user's own is followed.
    TempFolder::WriteBytes(folder.File("mine.txt"), record("header") + record("mine"));
    ASSERT_EQ(::symlink("mine.txt", folder.File("dset-000.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo(folder.File("dset-100.txt").c_str(), 0666), 0);
    if (::geteuid() == 0) {
        // Another user's file, as it may stand in a folder open to all.
        TempFolder::WriteBytes(folder.File("dset-200.txt"), record("header") + record("theirs"));
        ASSERT_EQ(::chown(folder.File("dset-200.txt").c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(WriteDataSetFile(dataFolder.Get()));
    const std::string written = ReadAll(folder.File("data-set.txt"));
    EXPECT_TRUE(written.ends_with("mine")) << written.substr(192);
    EXPECT_EQ(written.find("theirs"), std::string::npos);
}

}  // namespace

namespace {

// The move under "data-set.txt" waiting for its step.
struct DataSetMove {
    const NameMove* move = nullptr;
    AttackStep step = AttackStep::SETUP;
    std::string path, secret;
    bool done = false;
};
DataSetMove g_dataSetMove;

void MoveAtStep(FileStep step, const std::string&) {
    DataSetMove& m = g_dataSetMove;
    if (!m.move || m.done || !IsAtStep(m.step, step)) return;
    m.done = true;
    EXPECT_EQ(m.move->make(m.path, m.secret), 0);
}

}  // namespace

// Another user's file, pipe, link or a hard link to the user's private file
// under "data-set.txt" of a shared working folder, before the write, once
// it is checked, before the file is made or before it is renamed into
// place: the private file stays as it was, the other user reads no record
// of the user's, and the write either succeeds in a file of the user's own
// or fails.
TEST(DataSetFileAttack, NoMoveUnderItsNameGetsTheRecordsOrAFileOfTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
    ScopedSeam<FileStepSeam, SetFileStepSeam> useSeam(MoveAtStep);
    for (const NameMove& move : MovesUnderAName()) {
        for (AttackStep step : ATTACK_STEPS) {
            SCOPED_TRACE(std::string(move.what) + ", " + AttackStepName(step));
            AttackTree tree;
            const std::string record = "RECORD-OF-THE-USER";
            std::string dset = record;
            dset.resize(192, ' ');
            TempFolder::WriteBytes(tree.above + "/dset-000.txt", std::string(192, ' ') + dset);
            ASSERT_EQ(::chmod((tree.above + "/dset-000.txt").c_str(), 0600), 0);
            const std::string path = tree.above + "/data-set.txt";
            g_dataSetMove = DataSetMove{&move, step, path, tree.secret};
            if (step == AttackStep::SETUP) {
                g_dataSetMove.done = true;
                ASSERT_EQ(move.make(path, tree.secret), 0);
            }
            const OwnedDescriptor folder(::open(tree.above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            const bool written = WriteDataSetFile(folder.Get());
            g_dataSetMove.move = nullptr;
            EXPECT_TRUE(g_dataSetMove.done || step == AttackStep::BEFORE_WRITE);
            EXPECT_TRUE(tree.SecretKept());
            EXPECT_TRUE(AnotherUserReadsNothingHolding(tree.root.Path(), record));
            if (written) {
                struct stat st {};
                ASSERT_EQ(::lstat(path.c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, ::geteuid());
                EXPECT_EQ(st.st_mode & 0777, 0600u);
                EXPECT_NE(FileText(path).find(record), std::string::npos);
            }
        }
    }
}
