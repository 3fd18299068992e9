/*
 * Exercises the replacement of a file on disk and the small path helpers that go with it. A
 * ReplacementFile is driven in a fixed order: Create names the target and makes a temporary file,
 * the test writes the new bytes to Path(), and Commit puts them in the target's place; an object
 * destroyed without Commit leaves the target as it was. The tests then look at the disk itself, at
 * owner, group, mode, text and the list of names in the folder, so a temporary file left behind is
 * noticed too. The group and ownership tests need rights that an ordinary process may lack, and
 * skip themselves when they are missing.
 */
#include "app/file_choice.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(FileChoiceTest, AReplacementKeepsTheModeOfTheFileItReplaces) {
    TempFolder folder;
    const std::string path = folder.File("old.csv");
    TempFolder::WriteBytes(path, "old");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ReplacementFile file;
    ASSERT_TRUE(file.Create(path));
    TempFolder::WriteBytes(file.Path(), "new");
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(FileText(path), "new");
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Lists the whole folder and not just the target: after Commit the temporary file must no
    // longer stand under its own name.
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"old.csv"});

    // Not committed: removed.
    {
        // The inner scope ends the object's life before the folder is listed again, so its
        // destructor has to do the removal.
        ReplacementFile dropped;
        ASSERT_TRUE(dropped.Create(path));
    }
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"old.csv"});
}

// A group other than the one that a new file of this process gets, which
// the process may give a file: any for root, else one of its own others.
std::optional<gid_t> AnotherGroup() {
    const gid_t own = ::getegid();
    // The superuser may give a file any group number, even one that no group database lists, so
    // the next number up will do.
    if (::geteuid() == 0) return own + 1;
    // The first call only asks for the count. The extra element keeps the size above zero: with no
    // supplementary groups a size of 0 would make the second call a mere count query again.
    std::vector<gid_t> groups(size_t(::getgroups(0, nullptr)) + 1);
    // Cuts the list to what was really filled in; a spare element would be group 0 and could be
    // returned as if the process belonged to it.
    groups.resize(size_t(::getgroups(int(groups.size()), groups.data())));
    for (gid_t group : groups)
        if (group != own) return group;
    return std::nullopt;
}

TEST(FileChoiceTest, AReplacementKeepsTheGroupOfTheFileItReplaces) {
    const std::optional<gid_t> group = AnotherGroup();
    if (!group) GTEST_SKIP() << "the process has no second group";
    TempFolder folder;
    const std::string path = folder.File("shared.dat3");
    TempFolder::WriteBytes(path, "old");
    // An owner of -1 leaves the owner unchanged, so an ordinary user can make this call for a
    // group of its own.
    ASSERT_EQ(::chown(path.c_str(), uid_t(-1), *group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ReplacementFile file;
    ASSERT_TRUE(file.Create(path));
    TempFolder::WriteBytes(file.Path(), "new");
    ASSERT_TRUE(file.Commit());
    // The members of the file's group read it as before, and no others.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, *group);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FileText(path), "new");
}

// Saved by an ordinary user (in a child of the superuser that gives up its
// rights) over the user's own file of a group that the user is not in.
TEST(FileChoiceTest, AReplacementThatCannotKeepTheGroupGivesTheNewGroupNoMoreThanOthersHad) {
    if (::geteuid() != 0) GTEST_SKIP() << "saving as another user needs the superuser";
    constexpr uid_t USER = 65534;
    constexpr gid_t USER_GROUP = 65534;
    constexpr gid_t OTHER_GROUP = 50;
    struct Case {
        // When the group is lost, group and others both end with the bits that both had before.
        // 0640 gives 4 & 0 = 0, so 0600. 0604 gives 0 & 4 = 0, also 0600, since members of the old
        // group now count as others and had no access. 0664 gives 6 & 4 = 4, so 0644, and 0755
        // stays as it is.
        mode_t before, after;
    } cases[] = {{0640, 0600}, {0604, 0600}, {0664, 0644}, {0755, 0755}};
    TempFolder folder;
    // The child needs write access to the folder itself to make a file beside the target and to
    // put it in the target's place.
    ASSERT_EQ(::chown(folder.Path().c_str(), USER, USER_GROUP), 0);
    const std::string path = folder.File("shared.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << c.before);
        TempFolder::WriteBytes(path, "old");
        // Each round sets the group again, because the round before left the file with USER_GROUP.
        ASSERT_EQ(::chown(path.c_str(), USER, OTHER_GROUP), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        // Giving up the superuser's rights cannot be undone in a process, and the parent needs
        // them for the chown of the next round.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The order matters: supplementary groups and group ids go first, because a process
            // that has changed its user id may no longer change them. Leaving by _exit skips the
            // destructors and exit handlers that the child copied from the parent, and the codes
            // 2, 3 and 4 tell which step failed.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(USER_GROUP, USER_GROUP, USER_GROUP) != 0 ||
                ::setresuid(USER, USER, USER) != 0)
                ::_exit(2);
            ReplacementFile file;
            if (!file.Create(path)) ::_exit(3);
            TempFolder::WriteBytes(file.Path(), "new");
            ::_exit(file.Commit() ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(FileText(path), "new");
        EXPECT_EQ(info.st_uid, USER);
        EXPECT_EQ(info.st_gid, USER_GROUP);
        EXPECT_EQ(info.st_mode & 07777, c.after);
    }
}

TEST(FileChoiceTest, AReplacementThroughALinkReplacesTheFileItLeadsTo) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("shared"));
    const std::string shared = folder.File("shared/book.csv");
    struct Case {
        const char* what;
        std::function<void()> make;  // makes folder/link.csv
    } cases[] = {
        {"absolute link", [&] { std::filesystem::create_symlink(shared, folder.File("link.csv")); }},
        {"relative link", [&] { std::filesystem::create_symlink("shared/book.csv", folder.File("link.csv")); }},
        {"chain of links",
         [&] {
             // A relative target is resolved from the folder that holds the link, so the middle
             // link names book.csv without "shared/".
             std::filesystem::create_symlink("book.csv", folder.File("shared/middle.csv"));
             std::filesystem::create_symlink("shared/middle.csv", folder.File("link.csv"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, the links included; removing link.csv removes the link
        // and not the file it leads to.
        std::filesystem::remove_all(folder.File("shared"));
        std::filesystem::create_directory(folder.File("shared"));
        std::filesystem::remove(folder.File("link.csv"));
        TempFolder::WriteBytes(shared, "old");
        std::filesystem::permissions(shared, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        c.make();
        ReplacementFile file;
        ASSERT_TRUE(file.Create(folder.File("link.csv")));
        // The temporary file is made beside the real file and not beside the link.
        EXPECT_EQ(FolderOfPath(file.Path()), folder.File("shared/"));
        TempFolder::WriteBytes(file.Path(), "new");
        ASSERT_TRUE(file.Commit());
        // Replacing the name link.csv itself would have turned the link into a regular file and
        // left the shared file old.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.csv")));
        EXPECT_EQ(FileText(shared), "new");
        EXPECT_EQ(std::filesystem::status(shared).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // A link to nothing yet: the file it names is made.
    std::filesystem::remove(shared);
    // link.csv is still the chain from the last case, so the missing file lies two links away.
    // Nothing is written before Commit, and an empty file is enough.
    ReplacementFile made;
    ASSERT_TRUE(made.Create(folder.File("link.csv")));
    ASSERT_TRUE(made.Commit());
    EXPECT_TRUE(std::filesystem::is_regular_file(shared));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.csv")));

    // What is no regular file, itself or at the link's end, and a loop of
    // links, are not replaced.
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("shared", folder.File("to-folder"));
    std::filesystem::create_symlink("loop-b", folder.File("loop-a"));
    std::filesystem::create_symlink("loop-a", folder.File("loop-b"));
    for (const char* name : {"shared", "pipe", "to-folder", "loop-a"}) {
        ReplacementFile refused;
        EXPECT_FALSE(refused.Create(folder.File(name))) << name;
    }
    // The refused calls left no temporary file; middle.csv is the link of the last case above.
    EXPECT_EQ(Names(folder.File("shared")), (std::set<std::string>{"book.csv", "middle.csv"}));
}

TEST(FileChoiceTest, PathsAndExtensions) {
    // The folder part keeps its final slash, so folder and name joined give the path again; a bare
    // name has an empty folder.
    EXPECT_EQ(FolderOfPath("/home/u/book.dat3"), "/home/u/");
    EXPECT_EQ(NameOfPath("/home/u/book.dat3"), "book.dat3");
    EXPECT_EQ(FolderOfPath("book.dat3"), "");
    EXPECT_EQ(NameOfPath("book.dat3"), "book.dat3");
    // The match is on the exact lower-case ending with its dot: ".csv" alone passes, while "csv"
    // and "a.CSV" do not.
    for (const char* name : {"a.csv", "a.b.csv", ".csv"}) EXPECT_TRUE(HasCsvExtension(name)) << name;
    for (const char* name : {"a.CSV", "a.Csv", "a.csv.dat3", "csv", "a.csvx"})
        EXPECT_FALSE(HasCsvExtension(name)) << name;
}

}  // namespace
