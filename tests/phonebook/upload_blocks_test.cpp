#include "phonebook/upload_blocks.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/owned_descriptor.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sjis_literal.h"

namespace {

const std::string USER_LINE = "202401021530," + std::string(177, ' ') + "\r\n";

std::string SpeedDialRow(int n) {
    char row[64];
    std::snprintf(row, sizeof row, "%04d,03%08d,%s%d,%s,0,01,0", n, n, "名"_sjis.c_str(), n, "ﾖﾐ"_sjis.c_str());
    return row;
}

std::string ExtensionRow(int n) {
    char row[64];
    std::snprintf(row, sizeof row, "%03d,%d,%s", 100 + n, 100 + n, "内線,ﾅｲｾﾝ"_sjis.c_str());
    return row;
}

class UploadBlocksTest : public ::testing::Test {
protected:
    std::string Read(const std::string& name) {
        std::vector<uint8_t> b = TempFolder::ReadBytes(m_folder.File(name));
        return std::string(b.begin(), b.end());
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(m_folder.File(name)); }
    // Cuts the bytes of the source file of the folder into its blocks there.
    int Split(int (*split)(int, const std::string&, std::string*), const std::string& source) {
        const OwnedDescriptor folder(::open(m_folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return split(folder.Get(), Read(source), &failed);
    }
    // The block that stood in the way of the last failed cut.
    std::string failed;

    void WriteSpeedDialSource(int rows) {
        std::string source = USER_LINE + "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis;
        for (int n = 0; n < rows; ++n) source += SpeedDialRow(n) + "\r\n";
        TempFolder::WriteBytes(m_folder.File("sys-tan.txt"), source);
    }

    // The expected speed-dial block of rows [first, first + count).
    static std::string SpeedDialBlock(int first, int count, bool last) {
        std::string b = "<root>\n\n<systan>\n\n";
        for (int n = first; n < first + count; ++n) b += SpeedDialRow(n) + ",\n\n";
        return b + (last ? "</systan>\n\n</root>" : "</systan>\n\n</root>\n");
    }

    TempFolder m_folder;
};

TEST_F(UploadBlocksTest, FullSpeedDialListGivesTwentyBlocks) {
    WriteSpeedDialSource(10000);
    ASSERT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 1);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Read(SpeedDialBlockName(i)), SpeedDialBlock(i * 500, 500, i == 19)) << SpeedDialBlockName(i);
    }
    EXPECT_EQ(SpeedDialBlockName(19), "sys-tan9500.txt");
}

TEST_F(UploadBlocksTest, ShortListsWriteOnlyTheBlocksTheyReach) {
    // A longer run first: its later blocks must not survive the short one.
    WriteSpeedDialSource(10000);
    ASSERT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 1);

    WriteSpeedDialSource(990);
    ASSERT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 1);
    EXPECT_EQ(Read("sys-tan0000.txt"), SpeedDialBlock(0, 500, false));
    EXPECT_EQ(Read("sys-tan0500.txt"), SpeedDialBlock(500, 490, true));
    for (int i = 2; i < 20; ++i) EXPECT_FALSE(Exists(SpeedDialBlockName(i))) << i;

    WriteSpeedDialSource(500);
    ASSERT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 1);
    EXPECT_EQ(Read("sys-tan0000.txt"), SpeedDialBlock(0, 500, false));
    EXPECT_EQ(Read("sys-tan0500.txt"), "<root>\n\n<systan>\n\n</systan>\n\n</root>");
    EXPECT_FALSE(Exists("sys-tan1000.txt"));
}

TEST_F(UploadBlocksTest, OnlyRowsBeginningWithADigitCount) {
    std::string source = USER_LINE + "0000,header line is dropped too\r\n" + "0000,a,,,0,01,0\r\n" + "\r\n" +
                         " 0001,blank\r\n" + "x0002\r\n" + "\"0003\"\r\n" + "\n" + "0004,b,,,0,01,1";  // no line end
    TempFolder::WriteBytes(m_folder.File("sys-tan.txt"), source);
    ASSERT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 1);
    EXPECT_EQ(Read("sys-tan0000.txt"), "<root>\n\n<systan>\n\n0000,a,,,0,01,0,\n\n0004,b,,,0,01,1</systan>\n\n</root>");
    EXPECT_FALSE(Exists("sys-tan0500.txt"));
}

TEST_F(UploadBlocksTest, ExtensionBookGivesFourBlocks) {
    std::string source = USER_LINE + "収容位置,内線番号,内線名称,ヨミガナ\r\n"_sjis;
    for (int n = 1; n <= 202; ++n) source += ExtensionRow(n) + "\r\n";
    TempFolder::WriteBytes(m_folder.File("naisen.txt"), source);
    ASSERT_EQ(Split(SplitNaisenFiles, "naisen.txt"), 1);
    const int first[] = {1, 52, 102, 152, 203};
    for (int i = 0; i < 4; ++i) {
        std::string expect = "<root>\n\n<naisen>\n\n";
        for (int n = first[i]; n < first[i + 1]; ++n) expect += ExtensionRow(n) + ",\n";
        expect += "</naisen>\n\n</root>\n";
        EXPECT_EQ(Read(ExtensionBlockName(i)), expect) << ExtensionBlockName(i);
    }

    // 60 rows: two blocks; the two later ones of the last run are gone.
    source = USER_LINE + "h\r\n";
    for (int n = 1; n <= 60; ++n) source += ExtensionRow(n) + "\r\n";
    TempFolder::WriteBytes(m_folder.File("naisen.txt"), source);
    ASSERT_EQ(Split(SplitNaisenFiles, "naisen.txt"), 1);
    EXPECT_TRUE(Exists("naisen152.txt"));
    EXPECT_FALSE(Exists("naisen242.txt"));
    EXPECT_FALSE(Exists("naisen344.txt"));
}

TEST_F(UploadBlocksTest, FailuresAreReported) {
    // An old block that cannot be removed (here a folder of a block's name)
    // fails the cut: it would be served as this run's.
    WriteSpeedDialSource(3);
    std::filesystem::create_directory(m_folder.File("sys-tan9500.txt"));
    EXPECT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 0);
    EXPECT_EQ(failed, "sys-tan9500.txt");
    std::filesystem::remove(m_folder.File("sys-tan9500.txt"));
    // A block that cannot be created: the removal takes an empty folder, not
    // one that holds a file.
    std::filesystem::create_directory(m_folder.File("sys-tan0000.txt"));
    TempFolder::WriteBytes(m_folder.File("sys-tan0000.txt/keep"), "x");
    EXPECT_EQ(Split(SplitSysTanFiles, "sys-tan.txt"), 0);
    EXPECT_TRUE(Exists("sys-tan0000.txt/keep"));
}

}  // namespace
