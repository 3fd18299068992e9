#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "phonebook/file_replacement.h"
#include "phonebook/text_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(TextFileTest, WritingTurnsLfIntoCrLf) {
    TempFolder folder;
    struct Case {
        std::string written, onDisk;
    };
    for (const Case& c : std::vector<Case>{
             {"a\nb\n", "a\r\nb\r\n"},
             {"\n\n", "\r\n\r\n"},
             {"a\r\nb", "a\r\r\nb"},  // a CR already there stays
             {"no line end", "no line end"},
             {"", ""},
             {std::string("\x82\xa0\n", 3), std::string("\x82\xa0\r\n", 4)},
         }) {
        ASSERT_TRUE(WriteTextFile(folder.File("t.txt"), c.written));
        EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("t.txt"))), c.onDisk) << c.written;
    }
}

TEST(TextFileTest, ReadingTurnsCrLfIntoLfAndStopsAtCtrlZ) {
    TempFolder folder;
    struct Case {
        std::string onDisk, read;
    };
    for (const Case& c : std::vector<Case>{
             {"a\r\nb\r\n", "a\nb\n"},
             {"a\rb\r", "a\rb\r"},  // a CR without LF is kept
             {"a\r\r\nb", "a\r\nb"},
             {"a\nb", "a\nb"},
             {std::string("ab\x1a"
                          "cd",
                          5),
              "ab"},
             {"", ""},
         }) {
        TempFolder::WriteBytes(folder.File("t.txt"), c.onDisk);
        std::string content;
        ASSERT_TRUE(ReadTextFile(folder.File("t.txt"), content));
        EXPECT_EQ(content, c.read);
    }
}

// Both whole-file readers replace what the string held; a file that cannot
// be opened leaves it.
TEST(TextFileTest, WholeFileReadersReplaceTheContent) {
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("t.txt"), "new\r\n");
    for (auto read : {ReadTextFile, ReadWholeFile}) {
        std::string content = "old";
        ASSERT_TRUE(read(folder.File("t.txt"), content, UINT64_MAX));
        EXPECT_EQ(content.substr(0, 3), "new");
        EXPECT_EQ(content.find("old"), std::string::npos);
        ASSERT_TRUE(read(folder.File("t.txt"), content, 2));  // the first bytes only
        EXPECT_EQ(content, "ne");
        content = "old";
        EXPECT_FALSE(read(folder.File("missing.txt"), content, UINT64_MAX));
        EXPECT_EQ(content, "old");
    }
}

TEST(TextFileTest, ReadLineAndSmallReads) {
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("t.txt"), "one\r\ntwo\nthree");
    TextFile file;
    ASSERT_TRUE(file.OpenForReading(folder.File("t.txt")));
    std::string line;
    std::vector<std::string> lines;
    while (file.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(file.Close());

    // A CR LF split over two reads still comes out as one LF.
    TempFolder::WriteBytes(folder.File("u.txt"), "x\r\ny");
    ASSERT_TRUE(file.OpenForReading(folder.File("u.txt")));
    char c[2];
    EXPECT_EQ(file.Read(c, 1), 1u);
    EXPECT_EQ(file.Read(c + 1, 1), 1u);
    EXPECT_EQ(std::string(c, 2), "x\n");
}

TEST(TextFileTest, ALimitedReadEndsAfterItsBytesAndLinesKeepTheirStart) {
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("t.txt"), "a\rb\r\ncdefg\r\nh");
    struct Case {
        uint64_t limit;
        size_t keep;
        std::vector<std::string> lines;
    } cases[] = {
        {UINT64_MAX, SIZE_MAX, {"a\rb", "cdefg", "h"}},
        {UINT64_MAX, 2, {"a\r", "cd", "h"}},
        {4, SIZE_MAX, {"a\rb\r"}},  // the limit falls inside a CR LF: the CR is data
        {5, SIZE_MAX, {"a\rb"}},
        {8, 3, {"a\rb", "cde"}},
        {0, SIZE_MAX, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TextFile file;
        ASSERT_TRUE(file.OpenForReading(folder.File("t.txt")));
        file.LimitReading(c.limit);
        std::string line;
        std::vector<std::string> lines;
        while (file.ReadLine(line, c.keep)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(file.Close());
    }
}

TEST(TextFileTest, FailuresAreReported) {
    TempFolder folder;
    std::string content;
    EXPECT_FALSE(ReadTextFile(folder.File("missing.txt"), content));
    EXPECT_FALSE(WriteTextFile(folder.File("no-such-folder/t.txt"), "x"));

    BinaryFile missing;
    EXPECT_FALSE(missing.OpenForReading(folder.File("missing.txt")));
    EXPECT_FALSE(missing.Write("x", 1));
    // A folder is not a file to read.
    EXPECT_FALSE(missing.OpenForReading(folder.Path()));
    EXPECT_FALSE(ReadTextFile(folder.Path(), content));

    // A full disk (writes fail beyond the file size limit): the buffered
    // write only fails at the close.
    const FileSizeLimit full(0);
    for (bool text : {false, true}) {
        std::string data(100000, 'x');
        if (text) {
            TextFile file;
            ASSERT_TRUE(file.Create(folder.File("full.txt")));
            file.Write(data);
            EXPECT_FALSE(file.Close());
        } else {
            BinaryFile file;
            ASSERT_TRUE(file.Create(folder.File("full.bin")));
            file.Write(data.data(), data.size());
            EXPECT_FALSE(file.Close());
        }
    }
    // Without the buffer, the write itself fails.
    BinaryFile unbuffered;
    ASSERT_TRUE(unbuffered.Create(folder.File("unbuffered.bin")));
    unbuffered.TurnOffBuffering();
    EXPECT_FALSE(unbuffered.Write("x", 1));
    EXPECT_FALSE(unbuffered.Close());
}

TEST(TextFileTest, BinaryFilesKeepEveryByte) {
    TempFolder folder;
    const std::string bytes("a\r\nb\n\x1a\r", 8);
    BinaryFile out;
    ASSERT_TRUE(out.Create(folder.File("b.bin")));
    EXPECT_TRUE(out.Write(bytes.data(), bytes.size()));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("b.bin"))), bytes);

    BinaryFile in;
    ASSERT_TRUE(in.OpenForReading(folder.File("b.bin")));
    char buffer[16];
    EXPECT_EQ(in.Read(buffer, 3), 3u);
    EXPECT_TRUE(in.Rewind());
    EXPECT_EQ(in.Read(buffer, sizeof buffer), bytes.size());
    EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
}

// PutFileInPlace for two paths, through their folders' descriptors.
bool PutPathInPlace(const std::string& finished, const std::string& target) {
    const OwnedDescriptor from(::open(FolderOfPath(finished).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const OwnedDescriptor to(::open(FolderOfPath(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const OwnedDescriptor file(::open(finished.c_str(), O_RDONLY | O_CLOEXEC));
    return PutFileInPlace(file.Get(), from.Get(), NameOfPath(finished), to.Get(), NameOfPath(target));
}

// Every way of creating a file for writing, each writing `bytes`.
struct Creator {
    const char* name;
    std::function<bool(const std::string& path, const std::string& bytes)> create;
};

std::vector<Creator> Creators() {
    return {
        {"BinaryFile",
         [](const std::string& path, const std::string& bytes) {
             BinaryFile file;
             return file.Create(path) && file.Write(bytes.data(), bytes.size()) && file.Close();
         }},
        {"TextFile",
         [](const std::string& path, const std::string& bytes) {
             TextFile file;
             return file.Create(path) && file.Write(bytes) && file.Close();
         }},
        {"WriteTextFile", WriteTextFile},
        {"PutFileInPlace",
         [](const std::string& path, const std::string& bytes) {
             const std::string finished = path + ".finished";
             TempFolder::WriteBytes(finished, bytes);
             const bool put = PutPathInPlace(finished, path);
             EXPECT_FALSE(std::filesystem::exists(finished));
             return put;
         }},
        // The save dialogs' way.
        {"ReplacementFile",
         [](const std::string& path, const std::string& bytes) {
             ReplacementFile replacement;
             BinaryFile file;
             bool saved = replacement.Create(path) && file.Create(replacement.Path());
             saved = saved && file.Write(bytes.data(), bytes.size());
             return file.Close() && saved && replacement.Commit();
         }},
    };
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(TextFileTest, TheUsersOwnLinksAreKeptAndFollowed) {
    for (const Creator& c : Creators()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder::WriteBytes(folder.File("mine.txt"), "old contents, longer than the new");
        ASSERT_EQ(::symlink(folder.File("mine.txt").c_str(), folder.File("t.txt").c_str()), 0);
        ASSERT_TRUE(c.create(folder.File("t.txt"), "new"));
        EXPECT_TRUE(IsLink(folder.File("t.txt")));
        EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("mine.txt"))), "new");

        // A link to a file not yet made makes it.
        ASSERT_EQ(::symlink(folder.File("later.txt").c_str(), folder.File("u.txt").c_str()), 0);
        ASSERT_TRUE(c.create(folder.File("u.txt"), "made"));
        EXPECT_TRUE(IsLink(folder.File("u.txt")));
        EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("later.txt"))), "made");

        // A file that stands there gets the bytes.
        TempFolder::WriteBytes(folder.File("plain.txt"), "old contents");
        ASSERT_TRUE(c.create(folder.File("plain.txt"), "new"));
        EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("plain.txt"))), "new");
    }
}

// A put that cannot write the whole file (a full disk) through the user's
// own link leaves the file that the link leads to as it was.
TEST(TextFileTest, AFailedPutThroughTheUsersOwnLinkLeavesItsFileWhole) {
    TempFolder folder;
    const std::string old(100, 'o');
    TempFolder::WriteBytes(folder.File("mine.txt"), old);
    ASSERT_EQ(::symlink(folder.File("mine.txt").c_str(), folder.File("t.txt").c_str()), 0);
    TempFolder::WriteBytes(folder.File("t.finished"), std::string(8192, 'n'));
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(PutPathInPlace(folder.File("t.finished"), folder.File("t.txt")));
    }
    EXPECT_TRUE(IsLink(folder.File("t.txt")));
    EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("mine.txt"))), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// The other user is played by a link that belongs to another uid (nobody),
// which only root can give it.
TEST(TextFileTest, AnotherUsersLinkIsNeitherFollowedNorWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    for (const Creator& c : Creators()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder::WriteBytes(folder.File("theirs.txt"), "their contents");
        ASSERT_EQ(::symlink(folder.File("theirs.txt").c_str(), folder.File("t.txt").c_str()), 0);
        ASSERT_EQ(::lchown(folder.File("t.txt").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(c.create(folder.File("t.txt"), "new"));
        EXPECT_TRUE(IsLink(folder.File("t.txt")));
        EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("theirs.txt"))), "their contents");

        // Nor is a file made where another user's link leads nowhere yet.
        ASSERT_EQ(::symlink(folder.File("planted.txt").c_str(), folder.File("u.txt").c_str()), 0);
        ASSERT_EQ(::lchown(folder.File("u.txt").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(c.create(folder.File("u.txt"), "new"));
        EXPECT_FALSE(std::filesystem::exists(folder.File("planted.txt")));
    }
}

// The user's own link leads into a folder open to all, where another user's
// link stands on the way: at the link's end, or as a folder of its way. No
// step past the other user's link is taken, whatever writes the file.
TEST(TextFileTest, AnotherUsersLinkBehindTheUsersOwnLinkStopsTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    struct Case {
        const char* what;
        const char* ownLinkTo;  // in the folder open to all
        const char* theirLink;  // placed there by the other user
        const char* theirLinkTo;
    } cases[] = {
        {"a link at the end", "open/book", "open/book", "private/book.txt"},
        {"a folder on the way", "open/sub/book.txt", "open/sub", "private"},
        {"a relative link", "open/book", "open/book", "../private/book.txt"},
    };
    for (const Creator& c : Creators()) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + k.what);
            TempFolder folder;
            ASSERT_TRUE(std::filesystem::create_directory(folder.File("private")));
            ASSERT_TRUE(std::filesystem::create_directory(folder.File("open")));
            ASSERT_EQ(::chmod(folder.File("open").c_str(), 01777), 0);
            TempFolder::WriteBytes(folder.File("private/book.txt"), "private book");
            const std::string theirs = folder.File(k.theirLink);
            const std::string to = k.theirLinkTo[0] == '.' ? k.theirLinkTo : folder.File(k.theirLinkTo);
            ASSERT_EQ(::symlink(to.c_str(), theirs.c_str()), 0);
            ASSERT_EQ(::lchown(theirs.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::symlink(folder.File(k.ownLinkTo).c_str(), folder.File("t.txt").c_str()), 0);

            EXPECT_FALSE(c.create(folder.File("t.txt"), "new"));
            EXPECT_EQ(AsString(TempFolder::ReadBytes(folder.File("private/book.txt"))), "private book");
            EXPECT_TRUE(IsLink(folder.File("t.txt")));
            EXPECT_TRUE(IsLink(theirs));
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("private")), {}), 1);
        }
    }
}

// A name that stands is written only as a regular file of the user's own:
// another user's file is neither emptied nor written, and a pipe, whether
// another process holds its other end or nobody does, is not opened for
// good.
TEST(TextFileTest, ANameIsOpenedForWritingOnlyAsARegularFileOfTheUsersOwn) {
    TempFolder folder;
    const std::string pipe = folder.File("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    for (const Creator& c : Creators()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.create(pipe, "new"));
        // With a reader at its other end, as another user would feed or
        // drain it.
        const OwnedDescriptor reader(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_FALSE(c.create(pipe, "new"));
        char byte;
        EXPECT_LE(::read(reader.Get(), &byte, 1), 0);
    }
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string theirs = folder.File("theirs.txt");
    TempFolder::WriteBytes(theirs, "their contents");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    for (const Creator& c : Creators()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.create(theirs, "new"));
        EXPECT_EQ(AsString(TempFolder::ReadBytes(theirs)), "their contents");
    }
}

}  // namespace
