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
#include "tests/support/attack_tree.h"
#include "tests/support/folder_files.h"
#include "tests/support/image_fixture.h"
#include "tests/support/one_entry_book.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// The user's book holds this name; the unit's book for a read too.
const std::string BOOK_MARK = "BOOKMARK";

// The folders of one run: the working folder in the shared folder, and the
// user's own link "naisen.txt" there into the shared folder of the tree.
struct Tree : AttackTree {
    std::string work = above + "/work";
    std::string temp = work + "/qVU_K";
    Tree() {
        ::mkdir(work.c_str(), 0755);
        ::symlink((linked + "/naisen.txt").c_str(), (work + "/naisen.txt").c_str());
    }
};

// One move of the table: what it does to the tree (0 when done), at its
// step; a move under a name waits for that name's own step.
struct Move {
    std::string what;
    AttackStep step;
    std::string name;  // the name the tool uses, at whose step the move is made
    std::function<int(Tree&)> act;
};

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
    // Under every name of the working folder, open to all with the sticky
    // bit (the user works in /tmp itself).
    for (const std::string& name : WorkingNames())
        for (const NameMove& p : MovesUnderAName())
            for (AttackStep step : ATTACK_STEPS)
                moves.push_back({std::string(p.what) + " at " + name + " of a shared working folder", step, name,
                                 [p, name](Tree& t) {
                                     ::chmod(t.work.c_str(), 01777);
                                     return p.make(t.work + "/" + name, t.secret);
                                 }});
    // Under the name that the user's own link leads to, in a shared folder.
    for (const NameMove& p : MovesUnderAName())
        for (AttackStep step : ATTACK_STEPS)
            moves.push_back({std::string(p.what) + " where the user's link leads", step, EXTENSION_TRANSFER_FILE,
                             [p](Tree& t) { return p.make(t.linked + "/naisen.txt", t.secret); }});
    // Folders renamed away by the owner of the folder that holds them, once
    // that is the other user, and theirs put in their place, once checked or
    // later: the working folder, "qVU_K" and the folder of the user's link.
    for (AttackStep step : {AttackStep::CHECKED, AttackStep::BEFORE_WRITE, AttackStep::BEFORE_RENAME}) {
        moves.push_back(
            {"the working folder swapped", step, "", [](Tree& t) { return SwapFolderAsItsOwner(t.above, t.work); }});
        moves.push_back({"qVU_K swapped", step, "", [](Tree& t) { return SwapFolderAsItsOwner(t.work, t.temp); }});
        moves.push_back(
            {"the link's folder swapped", step, "", [](Tree& t) { return SwapFolderAsItsOwner(t.above, t.linked); }});
    }
    // Folders of the other user's, sticky or not, or open to others, before
    // the transfer.
    const struct {
        const char* what;
        std::function<int(Tree&)> act;
    } folders[] = {
        {"the folder above theirs, sticky", [](Tree& t) { return GiveFolderToAnotherUser(t.above, 01777); }},
        {"the folder above theirs", [](Tree& t) { return GiveFolderToAnotherUser(t.above, 0755); }},
        {"the folder above open to all without the sticky bit", [](Tree& t) { return ::chmod(t.above.c_str(), 0777); }},
        {"the working folder theirs, sticky", [](Tree& t) { return GiveFolderToAnotherUser(t.work, 01777); }},
        {"the working folder theirs", [](Tree& t) { return GiveFolderToAnotherUser(t.work, 0755); }},
        {"the working folder open to its group", [](Tree& t) { return ::chmod(t.work.c_str(), 0775); }},
        {"qVU_K theirs in a shared working folder",
         [](Tree& t) {
             ::chmod(t.work.c_str(), 01777);
             return AsAnotherUser([&] { return ::mkdir(t.temp.c_str(), 0700); }) ? 0 : 1;
         }},
        {"the link's folder theirs, sticky", [](Tree& t) { return GiveFolderToAnotherUser(t.linked, 01777); }},
        {"the link's folder open to all without the sticky bit",
         [](Tree& t) { return ::chmod(t.linked.c_str(), 0777); }},
    };
    for (const auto& f : folders) moves.push_back({f.what, AttackStep::SETUP, "", f.act});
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
    if (!w.move || w.done || !IsAtStep(w.move->step, step)) return;
    // A move under a name waits for that name's own step (any check of
    // the folders comes before every name).
    if (!w.move->name.empty() && step != FileStep::CHECKED && name != w.move->name) return;
    w.done = true;
    w.result = w.move->act(*w.tree);
}

using ScopedFileStepSeam = ScopedSeam<FileStepSeam, SetFileStepSeam>;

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
        StoreOneEntryBook(BOOK_MARK);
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
        config.documents["sys-tan.txt"] = Document("systan", "0000,0312345678," + BOOK_MARK + ",,0,01,0,\n\n");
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
            SCOPED_TRACE(move.what + ", " + AttackStepName(move.step) + (write ? ", write" : ", read"));
            ++runs;
            Tree tree;
            boxes.Clear();
            g_waiting = Waiting{&move, &tree};
            if (move.step == AttackStep::SETUP) {
                g_waiting.done = true;
                ASSERT_EQ(move.act(tree), 0);
            }
            const bool succeeded = Transfer(tree, write);
            g_waiting.move = nullptr;
            EXPECT_EQ(g_waiting.result, 0) << "the move could not be made";
            // A step that a name does not have (a block is made anew, never
            // renamed into place) makes no move.
            made += g_waiting.done ? 1 : 0;

            EXPECT_TRUE(tree.SecretKept());
            EXPECT_TRUE(AnotherUserReadsNothingHolding(tree.root.Path(), BOOK_MARK));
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
