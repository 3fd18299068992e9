// Another local user against the transfers: for every folder that a
// transfer uses (the working folder, the folder above it, "qVU_K", the
// folder that the user's own link leads into), every move that they can
// make there (their file, pipe, link or hard link under a name the tool
// uses; the folder renamed away and theirs put in its place; the folder
// theirs, sticky or not), at every step where the file seam lets the test
// act (before the transfer, once the folders are checked, before a file is
// written, before a file is renamed into place). After each: the user's
// private file is unchanged, nothing the other user can read holds the
// user's book, the unit got the user's book or nothing, and a failure was
// told with a remedy that the user can carry out.
//
// The other user is uid 65534, in child processes of the tests run as root.
// A hard link to the user's private file, which the kernel lets another
// user make only where protected_hardlinks is off, is planted by the test
// itself. A folder swapped where only its owner could swap it (the user's
// "qVU_K" in a folder with the sticky bit, the folder of the user's link)
// is swapped by the test too: the transfer must hold on to the folder it
// checked all the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "link/sockets.h"
#include "link/texts.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/folder_gate.h"
#include "phonebook/speed_dial.h"
#include "phonebook/transfer_files.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/scoped_seam.h"
#include "platform/sjis.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "tests/support/another_user.h"
#include "tests/support/folder_files.h"
#include "tests/support/image_fixture.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// The user's book holds this number; the unit's book for a read too.
const std::string BOOK_MARK = "0312345678";
const std::string SECRET = "the user's private file";

// The folders of one run: a root that everybody may pass, the user's private
// file, the shared folder above the working folder (as /tmp is), the
// working folder, and the shared folder that the user's own link
// "naisen.txt" of the working folder leads into.
struct Tree {
    TempFolder root;
    std::string secret = root.File("secret.txt");
    std::string above = root.File("shared");
    std::string work = above + "/work";
    std::string linked = above + "/linked";
    std::string temp = work + "/qVU_K";

    Tree() {
        ::chmod(root.Path().c_str(), 0755);
        TempFolder::WriteBytes(secret, SECRET);
        ::chmod(secret.c_str(), 0600);
        for (const std::string& f : {above, linked}) {
            ::mkdir(f.c_str(), 0700);
            ::chmod(f.c_str(), 01777);
        }
        ::mkdir(work.c_str(), 0755);
        ::symlink((linked + "/naisen.txt").c_str(), (work + "/naisen.txt").c_str());
    }
};

enum class Step { SETUP, CHECKED, BEFORE_WRITE, BEFORE_RENAME };
const char* StepName(Step s) {
    static const char* names[] = {"before the transfer", "once checked", "before the write", "before the rename"};
    return names[int(s)];
}

// One move of the table: what it does to the tree (0 when done), with the
// path it acts on; the seam's report of the step that it waits for (a
// name's own, or any report of the step when `name` is empty).
struct Move {
    std::string what;
    Step step;
    std::string name;  // the name the tool uses, at whose step the move is made
    std::function<int(Tree&)> act;
};

// Moves of the other user under a name.
int TheirFile(const std::string& path) {
    return AsAnotherUser([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return 1;
        ::close(fd);
        return ::chmod(path.c_str(), 0666);
    })
               ? 0
               : 1;
}
int TheirPipe(const std::string& path) {
    return AsAnotherUser([&] { return ::mkfifo(path.c_str(), 0666); }) ? 0 : 1;
}
int TheirLink(const std::string& path, const std::string& to) {
    return AsAnotherUser([&] { return ::symlink(to.c_str(), path.c_str()); }) ? 0 : 1;
}
int AHardLink(const std::string& path, const std::string& to) { return ::link(to.c_str(), path.c_str()); }

// The folder renamed away and another user's folder, open to all, put in
// its place.
int SwapFolder(const std::string& folder) {
    if (::rename(folder.c_str(), (folder + ".away").c_str()) != 0 || ::mkdir(folder.c_str(), 0777) != 0) return 1;
    return ::chown(folder.c_str(), ANOTHER_USER, ANOTHER_USER) == 0 && ::chmod(folder.c_str(), 01777) == 0 ? 0 : 1;
}
// The folder made the other user's, with the mode given.
int Own(const std::string& folder, mode_t mode) {
    return ::chown(folder.c_str(), ANOTHER_USER, ANOTHER_USER) == 0 && ::chmod(folder.c_str(), mode) == 0 ? 0 : 1;
}

// Every name that a write or a read of the phone book writes in the working
// folder.
std::vector<std::string> WorkingNames() {
    std::vector<std::string> names{SPEED_DIAL_TRANSFER_FILE};
    for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i) names.push_back(SpeedDialBlockName(i));
    for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) names.push_back(ExtensionBlockName(i));
    return names;
}

std::vector<Move> AttackTable() {
    std::vector<Move> moves;
    const Step steps[] = {Step::SETUP, Step::CHECKED, Step::BEFORE_WRITE, Step::BEFORE_RENAME};
    struct Plant {
        const char* what;
        std::function<int(Tree&, const std::string&)> plant;
    } plants[] = {
        {"their file", [](Tree&, const std::string& p) { return TheirFile(p); }},
        {"their pipe", [](Tree&, const std::string& p) { return TheirPipe(p); }},
        {"their link to the private file", [](Tree& t, const std::string& p) { return TheirLink(p, t.secret); }},
        {"a hard link to the private file", [](Tree& t, const std::string& p) { return AHardLink(p, t.secret); }},
    };
    // Under every name of the working folder, open to all with the sticky
    // bit (the user works in /tmp itself).
    for (const std::string& name : WorkingNames())
        for (const Plant& p : plants)
            for (Step step : steps)
                moves.push_back({std::string(p.what) + " at " + name + " of a shared working folder", step, name,
                                 [p, name](Tree& t) {
                                     ::chmod(t.work.c_str(), 01777);
                                     return p.plant(t, t.work + "/" + name);
                                 }});
    // Under the name that the user's own link leads to, in a shared folder.
    for (const Plant& p : plants)
        for (Step step : steps)
            moves.push_back({std::string(p.what) + " where the user's link leads", step, EXTENSION_TRANSFER_FILE,
                             [p](Tree& t) { return p.plant(t, t.linked + "/naisen.txt"); }});
    // Folders renamed away and the other user's put in their place, once
    // checked or later: the working folder (the folder above made theirs
    // first), "qVU_K" and the folder of the user's link.
    for (Step step : {Step::CHECKED, Step::BEFORE_WRITE, Step::BEFORE_RENAME}) {
        moves.push_back({"the working folder swapped", step, "", [](Tree& t) {
                             if (Own(t.above, 01777) != 0) return 1;
                             return AsAnotherUser([&] {
                                 if (::rename(t.work.c_str(), (t.work + ".away").c_str()) != 0) return 1;
                                 return ::mkdir(t.work.c_str(), 0777) == 0 ? ::chmod(t.work.c_str(), 01777) : 1;
                             })
                                        ? 0
                                        : 1;
                         }});
        moves.push_back({"qVU_K swapped", step, "", [](Tree& t) { return SwapFolder(t.temp); }});
        moves.push_back({"the link's folder swapped", step, "", [](Tree& t) { return SwapFolder(t.linked); }});
    }
    // Folders of the other user's, sticky or not, or open to others, before
    // the transfer.
    const struct {
        const char* what;
        std::function<int(Tree&)> act;
    } folders[] = {
        {"the folder above theirs, sticky", [](Tree& t) { return Own(t.above, 01777); }},
        {"the folder above theirs", [](Tree& t) { return Own(t.above, 0755); }},
        {"the folder above open to all without the sticky bit", [](Tree& t) { return ::chmod(t.above.c_str(), 0777); }},
        {"the working folder theirs, sticky", [](Tree& t) { return Own(t.work, 01777); }},
        {"the working folder theirs", [](Tree& t) { return Own(t.work, 0755); }},
        {"the working folder open to its group", [](Tree& t) { return ::chmod(t.work.c_str(), 0775); }},
        {"qVU_K theirs in a shared working folder",
         [](Tree& t) {
             ::chmod(t.work.c_str(), 01777);
             return AsAnotherUser([&] { return ::mkdir(t.temp.c_str(), 0700); }) ? 0 : 1;
         }},
        {"the link's folder theirs, sticky", [](Tree& t) { return Own(t.linked, 01777); }},
        {"the link's folder open to all without the sticky bit",
         [](Tree& t) { return ::chmod(t.linked.c_str(), 0777); }},
    };
    for (const auto& f : folders) moves.push_back({f.what, Step::SETUP, "", f.act});
    return moves;
}

// The move waiting for its step, acted on once at the seam's report.
struct Waiting {
    const Move* move = nullptr;
    Tree* tree = nullptr;
    bool done = false;
    int result = 0;
};
Waiting g_waiting;

void ActAtStep(FileStep step, const std::string& name) {
    Waiting& w = g_waiting;
    if (!w.move || w.done) return;
    const Step wanted = w.move->step;
    const bool atStep = (wanted == Step::CHECKED && step == FileStep::CHECKED) ||
                        (wanted == Step::BEFORE_WRITE && step == FileStep::BEFORE_WRITE) ||
                        (wanted == Step::BEFORE_RENAME && step == FileStep::BEFORE_RENAME);
    // A move under a name waits for that name's own step (any check of
    // the folders comes before every name).
    if (!atStep || (!w.move->name.empty() && step != FileStep::CHECKED && name != w.move->name)) return;
    w.done = true;
    w.result = w.move->act(*w.tree);
}

using ScopedFileStepSeam = ScopedSeam<FileStepSeam, SetFileStepSeam>;

// True when, as the other user, no regular file under the folder that they
// may read holds the mark.
bool NothingTheyReadHolds(const std::string& folder, const std::string& mark) {
    return AsAnotherUser([&] {
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             it != end; it.increment(error)) {
            const OwnedDescriptor file(::open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            std::string bytes;
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(file.Get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
            if (bytes.find(mark) != std::string::npos) return 1;
        }
        return 0;
    });
}

// What a refusal that the user can act on offers: a chmod of their own
// folder, removing what stands in the way, or a folder of their own.
bool OffersARemedy(const std::string& text) {
    for (const char* remedy : {"chmod", "mkdir -m 700", "取り除く", "削除する"})
        if (text.find(Utf8ToCp932(remedy)) != std::string::npos) return true;
    return false;
}

std::string Document(const std::string& element, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<" + element + ">\n" + rows + "</" + element +
           ">\r\n</root>\r\n";
}

class TransferAttack : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
        SetLocalClock({2024, 1, 2, 13, 4, 55});
        SpeedDialRecord r;
        r.Clear();
        std::strcpy(r.Number(), BOOK_MARK.c_str());
        ASSERT_EQ(StoreSpeedDialEntry(0, r), 1);
        ExtensionDirectoryEntry e;
        e.Clear();
        std::strcpy(e.Number(), "101");
        std::strcpy(e.Name(), BOOK_MARK.c_str());
        ASSERT_EQ(StoreExtensionDirectoryEntry(0, 101, e), 1);
        // The blocks of the user's book, as a write in a private folder makes
        // them.
        TempFolder own;
        CUnitLink clean(NO_WINDOW);
        clean.SetWorkingFolder(own.Path().c_str());
        ASSERT_EQ(clean.ExportUploadFiles(), 1);
        for (const std::string& name : Names(own.Path()))
            if (name != "qVU_K") blocks[name] = FileText(own.File(name));
    }
    void TearDown() override { ResetLocalClock(); }

    // A write of the user's book (blocks 0 and 9500 and the extension book
    // ticked) or a read of the unit's, in the tree's working folder: true
    // when it succeeded.
    bool Transfer(Tree& tree, bool write) {
        CUnitLink link(NO_WINDOW);
        link.SetWorkingFolder(tree.work.c_str());
        link.SetListenPort(0);
        SimulatedUnitConfig config;
        config.connectBackPort = [&link] { return link.ListenPortInUse(); };
        config.clock = [this] { return seam.Now(); };
        config.waitLimitMs = 5000;
        config.documents["naisen.txt"] = Document("naisen", "101,101," + BOOK_MARK + ",,\n\n");
        config.documents["sys-tan.txt"] = Document("systan", "0000," + BOOK_MARK + ",,,0,01,0,\n\n");
        if (write && link.ExportUploadFiles() != 1) return false;
        unit = std::make_unique<SimulatedUnit>(config);
        const int port = unit->Start();
        link.SetHost("127.0.0.1", port);
        link.SetPassword("1234");
        int result;
        if (write) {
            g_writeBlockFlags[0] = g_writeBlockFlags[19] = g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS] = 1;
            result = link.WritePhoneBook();
            for (int& flag : g_writeBlockFlags) flag = 0;
        } else {
            result = link.ReadPhoneBook();
        }
        // A transfer refused before it connected leaves the unit waiting.
        if (link.RefusedBeforeConnecting()) {
            CTcpSocket poke;
            poke.Create(SOCKET_STREAM);
            poke.Connect("127.0.0.1", uint16_t(port));
            poke.Close();
        }
        unit->Wait();
        return result == 0;
    }

    VirtualClockSeam seam;
    ScopedTimeSeam seamScope{&seam};
    FakeMessageBox boxes;
    ScopedMessageBox boxScope{&boxes};
    ScopedWindow progress{TRANSFER_PROGRESS_CAPTION};
    std::map<std::string, std::string> blocks;
    std::unique_ptr<SimulatedUnit> unit;
};

TEST_F(TransferAttack, NoMoveOfAnotherUserGetsTheBookOrAFileOfTheUsers) {
    ScopedFileStepSeam useSeam(ActAtStep);
    int runs = 0;
    int made = 0;
    for (const Move& move : AttackTable()) {
        for (bool write : {true, false}) {
            // A read writes the two data files alone.
            if (!write &&
                !(move.name.empty() || move.name == SPEED_DIAL_TRANSFER_FILE || move.name == EXTENSION_TRANSFER_FILE))
                continue;
            SCOPED_TRACE(move.what + ", " + StepName(move.step) + (write ? ", write" : ", read"));
            ++runs;
            Tree tree;
            boxes.Clear();
            g_waiting = Waiting{&move, &tree};
            if (move.step == Step::SETUP) {
                g_waiting.done = true;
                ASSERT_EQ(move.act(tree), 0);
            }
            const bool succeeded = Transfer(tree, write);
            g_waiting.move = nullptr;
            EXPECT_EQ(g_waiting.result, 0) << "the move could not be made";
            // A step that a name does not have (a block is made anew, never
            // renamed into place) makes no move.
            made += g_waiting.done ? 1 : 0;

            EXPECT_EQ(FileText(tree.secret), SECRET);
            struct stat st {};
            ASSERT_EQ(::lstat(tree.secret.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 0u);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_TRUE(NothingTheyReadHolds(tree.root.Path(), BOOK_MARK));
            if (unit) {
                for (const auto& [name, body] : unit->Received()) {
                    ASSERT_TRUE(blocks.count(name)) << name;
                    EXPECT_EQ(body, blocks[name]) << name;
                }
            }
            if (succeeded) {
                EXPECT_TRUE(boxes.Calls().empty());
            } else {
                ASSERT_FALSE(boxes.Calls().empty());
                EXPECT_TRUE(OffersARemedy(boxes.Calls().back().text)) << Cp932ToUtf8(boxes.Calls().back().text);
            }
            unit.reset();
        }
    }
    EXPECT_GT(runs, 400);
    EXPECT_GT(made, runs * 3 / 4) << made << " moves made in " << runs << " runs";
}

}  // namespace
