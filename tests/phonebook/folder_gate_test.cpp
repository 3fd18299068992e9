// The gate of the folders and files that the tool writes: the folder rule
// over every owner and mode at every step of a path, a link's way, and the
// opens of a name of an open folder over everything that may stand there.
#include "phonebook/folder_gate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

constexpr uid_t OTHER_USER = 65534;

// The folder rule, as the README states it: a folder is taken when it is
// the user's own or root's, and nobody else may write in it unless it has
// the sticky bit.
bool Taken(uid_t owner, mode_t mode) {
    const bool trusted = owner == ::geteuid() || owner == 0;
    return trusted && ((mode & S_ISVTX) != 0 || (mode & 022) == 0);
}

// Every owner (when the test may give one) and every combination of the
// bits that the rule looks at, over a base mode that lets everybody pass.
struct Folder {
    uid_t owner;
    mode_t mode;
};
std::vector<Folder> AllFolders() {
    std::vector<uid_t> owners{::geteuid()};
    if (::geteuid() == 0) owners.push_back(OTHER_USER);
    std::vector<Folder> folders;
    for (uid_t owner : owners)
        for (mode_t group : {0u, 020u})
            for (mode_t others : {0u, 002u})
                for (mode_t sticky : {0u, unsigned(S_ISVTX)})
                    folders.push_back({owner, 0755 | group | others | sticky});
    return folders;
}

// The rule at each step of a path a/b/c: the one folder of the step made
// as given, the others private; the open refuses exactly where the rule
// does, naming that folder, and hands back the folder otherwise.
TEST(FolderGateTest, EveryFolderOfAPathIsJudgedByItsOwnerAndMode) {
    TempFolder root;
    ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
    const std::vector<std::string> steps{root.File("a"), root.File("a/b"), root.File("a/b/c")};
    for (const std::string& step : steps) ASSERT_EQ(::mkdir(step.c_str(), 0755), 0);
    for (size_t at = 0; at < steps.size(); ++at) {
        for (const Folder& f : AllFolders()) {
            SCOPED_TRACE(steps[at] + " owner " + std::to_string(f.owner) + " mode " + std::to_string(f.mode));
            ASSERT_EQ(::chown(steps[at].c_str(), f.owner, ::getegid()), 0);
            ASSERT_EQ(::chmod(steps[at].c_str(), f.mode), 0);
            OwnedDescriptor opened;
            FolderRefusal refusal;
            const bool open = OpenFolder(steps.back(), opened, refusal);
            EXPECT_EQ(open, Taken(f.owner, f.mode));
            EXPECT_EQ(opened.IsOpen(), open);
            if (!open) {
                EXPECT_EQ(refusal.path, steps[at]);
                EXPECT_EQ(refusal.fault, f.owner == OTHER_USER ? FolderFault::OTHER_OWNER : FolderFault::WRITABLE);
                EXPECT_EQ(refusal.atEnd, at + 1 == steps.size());
                // The remedy is a chmod only for a folder of the user's own.
                EXPECT_EQ(FolderChmodRemedy(refusal).empty(), f.owner != ::geteuid());
            } else {
                struct stat held {
                }, named{};
                ASSERT_EQ(::fstat(opened.Get(), &held), 0);
                ASSERT_EQ(::stat(steps.back().c_str(), &named), 0);
                EXPECT_EQ(held.st_ino, named.st_ino);
            }
            ASSERT_EQ(::chown(steps[at].c_str(), ::geteuid(), ::getegid()), 0);
            ASSERT_EQ(::chmod(steps[at].c_str(), 0755), 0);
        }
    }
}

// A link of the user's own on a path is followed, and every folder of its
// way is judged, the way from the root of an absolute link's text
// included; another user's link is not followed.
TEST(FolderGateTest, ALinksWayIsJudgedAsThePathIs) {
    TempFolder root;
    ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(root.File("open").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(root.File("open").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir(root.File("open/inner").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(root.File("mine").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(root.File("open/inner").c_str(), root.File("mine/to-open").c_str()), 0);
    ASSERT_EQ(::symlink("../../mine", root.File("open/inner/back").c_str()), 0);

    OwnedDescriptor opened;
    FolderRefusal refusal;
    EXPECT_FALSE(OpenFolder(root.File("mine/to-open"), opened, refusal));
    EXPECT_EQ(refusal.path, root.File("open"));
    EXPECT_EQ(refusal.fault, FolderFault::WRITABLE);

    // The same way to a file of the folder: the folder refused is told.
    const OwnedDescriptor mine(::open(root.File("mine").c_str(), O_RDONLY | O_DIRECTORY));
    FolderRefusal onTheWay;
    EXPECT_EQ(LookAtName(mine.Get(), "to-open/file.txt", &onTheWay), FoundFile::REFUSED_FOLDER);
    EXPECT_EQ(onTheWay.path, root.File("open"));

    // With the sticky bit the folder is taken, and so is the way back.
    ASSERT_EQ(::chmod(root.File("open").c_str(), 01777), 0);
    EXPECT_TRUE(OpenFolder(root.File("mine/to-open/back"), opened, refusal));
    EXPECT_EQ(LookAtName(mine.Get(), "to-open/file.txt"), FoundFile::MISSING);

    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    ASSERT_EQ(::lchown(root.File("mine/to-open").c_str(), OTHER_USER, OTHER_USER), 0);
    EXPECT_FALSE(OpenFolder(root.File("mine/to-open"), opened, refusal));
    EXPECT_EQ(refusal.fault, FolderFault::OTHER_USERS_LINK);
    EXPECT_EQ(refusal.path, root.File("mine/to-open"));
    EXPECT_EQ(LookAtName(mine.Get(), "to-open/file.txt"), FoundFile::OTHER_USERS_LINK);
}

// What stands under a name, by how it is opened: -1 with the errno, or
// open.
TEST(FolderGateTest, ANameIsOpenedOnlyAsItsUseAllows) {
    TempFolder folder;
    const OwnedDescriptor at(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
    const std::string secret = folder.File("secret");
    const auto file = [](const std::string& path) {
        TempFolder::WriteBytes(path, "bytes");
        return 0;
    };
    TempFolder::WriteBytes(secret, "secret");
    struct Case {
        const char* what;
        std::function<int(const std::string&)> make;  // 0 when made
        bool needsRoot;
        // The errno of each use (0: opened): READ, READ_CHOSEN, WRITE, CREATE.
        int read, chosen, write, create;
    } cases[] = {
        {"nothing", [](const std::string&) { return 0; }, false, ENOENT, ENOENT, 0, 0},
        {"a file of the user's own", file, false, 0, 0, 0, EEXIST},
        {"a file with another hard link", [&](const std::string& p) { return ::link(secret.c_str(), p.c_str()); },
         false, 0, 0, EMLINK, EEXIST},
        {"a link of the user's own to a file",
         [&](const std::string& p) { return ::symlink(secret.c_str(), p.c_str()); }, false, ELOOP, 0, ELOOP, EEXIST},
        {"a pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666); }, false, EINVAL, EINVAL, ENXIO,
         EEXIST},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700); }, false, EINVAL, EINVAL, EISDIR,
         EEXIST},
        {"another user's file",
         [&](const std::string& p) {
             file(p);
             return ::chown(p.c_str(), OTHER_USER, OTHER_USER);
         },
         true, EPERM, 0, EPERM, EEXIST},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) continue;
        const std::string path = folder.File("name");
        const int expected[] = {c.read, c.chosen, c.write, c.create};
        const FileUse uses[] = {FileUse::READ, FileUse::READ_CHOSEN, FileUse::WRITE, FileUse::CREATE};
        for (size_t u = 0; u < 4; ++u) {
            SCOPED_TRACE(std::string(c.what) + ", use " + std::to_string(u));
            std::filesystem::remove_all(path);
            ASSERT_EQ(c.make(path), 0);
            errno = 0;
            const OwnedDescriptor opened(OpenFileIn(at.Get(), "name", uses[u]));
            EXPECT_EQ(opened.IsOpen() ? 0 : errno, expected[u]);
        }
        std::filesystem::remove_all(path);
    }
    // Nothing opened for writing changed the file that another name shares.
    const std::vector<uint8_t> kept = TempFolder::ReadBytes(secret);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "secret");
}

// A made file is put in place, or removed, only while its name still holds
// it: a file that took the name meanwhile is neither put nor removed.
TEST(FolderGateTest, AMadeFileIsRenamedOnlyWhileItsNameHoldsIt) {
    TempFolder folder;
    const OwnedDescriptor at(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
    const OwnedDescriptor made(OpenFileIn(at.Get(), "made", FileUse::CREATE));
    ASSERT_TRUE(made.IsOpen());
    ASSERT_EQ(::rename(folder.File("made").c_str(), folder.File("away").c_str()), 0);
    TempFolder::WriteBytes(folder.File("made"), "another file");
    EXPECT_FALSE(RenameMadeFile(made.Get(), at.Get(), "made", at.Get(), "target"));
    RemoveMadeFile(made.Get(), at.Get(), "made");
    EXPECT_TRUE(std::filesystem::exists(folder.File("made")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("target")));
    EXPECT_TRUE(RenameMadeFile(made.Get(), at.Get(), "away", at.Get(), "target"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("target")));
}

}  // namespace
