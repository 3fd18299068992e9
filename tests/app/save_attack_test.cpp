// Another local user against the saves of the file dialogs: for every
// folder that a save uses (the folder chosen, the folder above it, the
// folder that the user's own link under the chosen name leads into), every
// move that they can make there (their file, pipe, link or hard link under
// the name; the folder renamed away and theirs put in its place; the folder
// theirs, sticky or not), at every step where the file seam lets the test
// act (before the save, once its folder is checked, before its file is
// made, before it is renamed into place), for each kind of save (the call
// history, the speed-dial list as CSV and as ".dat3", the extension book as
// ".dat4"). After each: the user's private file is unchanged, nothing the
// other user can read holds the saved data, no temporary file is left, and
// a failure is told with a remedy that the user can carry out.
//
// The other user is uid 65534, in child processes of the tests run as root;
// the hard link to the user's private file, which the kernel lets another
// user make only where protected_hardlinks is off, is planted by the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/call_history_file_form.h"
#include "app/phone_book_file_form.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/folder_gate.h"
#include "phonebook/speed_dial.h"
#include "platform/local_clock.h"
#include "platform/scoped_seam.h"
#include "platform/sjis.h"
#include "tests/support/another_user.h"
#include "tests/support/attack_tree.h"
#include "tests/support/file_form_fakes.h"
#include "tests/support/folder_files.h"
#include "tests/support/image_fixture.h"
#include "tests/support/one_entry_book.h"
#include "tests/support/temp_folder.h"

namespace {

// What every save holds: the name of the book and of the history.
const std::string MARK = "BOOKMARK";

// The folders of one run: the folder of the save in the shared folder.
struct Tree : AttackTree {
    std::string save = above + "/save";
    Tree() { ::mkdir(save.c_str(), 0755); }
};

// A move: what it does to the tree, given the path of the chosen name (0
// when done), at the first report of its step.
struct Move {
    std::string what;
    AttackStep step;
    bool throughLink;  // the chosen name is the user's own link into the shared folder
    std::function<int(Tree&, const std::string& chosen)> act;
};

std::vector<Move> AttackTable() {
    std::vector<Move> moves;
    for (const NameMove& p : MovesUnderAName()) {
        for (AttackStep step : ATTACK_STEPS) {
            // Under the chosen name in a shared folder.
            moves.push_back({std::string(p.what) + " under the chosen name in a shared folder", step, false,
                             [p](Tree& t, const std::string& chosen) {
                                 ::chmod(t.save.c_str(), 01777);
                                 return p.make(chosen, t.secret);
                             }});
            // Where the user's own link under the chosen name leads.
            moves.push_back({std::string(p.what) + " where the user's link leads", step, true,
                             [p](Tree& t, const std::string&) { return p.make(t.linked + "/book", t.secret); }});
        }
    }
    for (AttackStep step : {AttackStep::CHECKED, AttackStep::BEFORE_WRITE, AttackStep::BEFORE_RENAME}) {
        moves.push_back({"the save's folder swapped", step, false,
                         [](Tree& t, const std::string&) { return SwapFolderAsItsOwner(t.above, t.save); }});
        moves.push_back({"the link's folder swapped", step, true,
                         [](Tree& t, const std::string&) { return SwapFolderAsItsOwner(t.above, t.linked); }});
    }
    const struct {
        const char* what;
        bool throughLink;
        std::function<int(Tree&)> act;
    } folders[] = {
        {"the save's folder theirs, sticky", false, [](Tree& t) { return GiveFolderToAnotherUser(t.save, 01777); }},
        {"the save's folder theirs", false, [](Tree& t) { return GiveFolderToAnotherUser(t.save, 0755); }},
        {"the save's folder open to all", false, [](Tree& t) { return ::chmod(t.save.c_str(), 0777); }},
        {"the save's folder open to its group", false, [](Tree& t) { return ::chmod(t.save.c_str(), 0775); }},
        {"the folder above theirs", false, [](Tree& t) { return GiveFolderToAnotherUser(t.above, 0755); }},
        {"the folder above open to all", false, [](Tree& t) { return ::chmod(t.above.c_str(), 0777); }},
        {"the link's folder theirs, sticky", true, [](Tree& t) { return GiveFolderToAnotherUser(t.linked, 01777); }},
        {"the link's folder open to all", true, [](Tree& t) { return ::chmod(t.linked.c_str(), 0777); }},
    };
    for (const auto& f : folders)
        moves.push_back(
            {f.what, AttackStep::SETUP, f.throughLink, [act = f.act](Tree& t, const std::string&) { return act(t); }});
    return moves;
}

// The move waiting for its step, made once at the seam's first report.
struct Waiting {
    const Move* move = nullptr;
    Tree* tree = nullptr;
    std::string chosen;
    bool done = false;
    int result = 0;
};
Waiting g_waiting;

void ActAtStep(FileStep step, const std::string&) {
    Waiting& w = g_waiting;
    if (!w.move || w.done || !IsAtStep(w.move->step, step)) return;
    w.done = true;
    w.result = w.move->act(*w.tree, w.chosen);
}

using ScopedFileStepSeam = ScopedSeam<FileStepSeam, SetFileStepSeam>;

// No temporary file of a save is left anywhere in the tree.
bool NoTemporaryFileLeft(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        if (it->path().filename().string().rfind(".pbx-", 0) == 0) return false;
    return true;
}

class SaveAttack : public ImageTest, protected FileFormFakes {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
        SetLocalClock({2024, 2, 3, 4, 5, 6});
        StoreOneEntryBook(MARK);
    }
    void TearDown() override { ResetLocalClock(); }
};

TEST_F(SaveAttack, NoMoveOfAnotherUserGetsTheSavedDataOrAFileOfTheUsers) {
    // The saves: the history export (kind 0), or the phone-book save of the
    // kind, each answered the chosen path.
    const struct {
        const char* what;
        const char* name;
        int kind;
    } saves[] = {
        {"the call history", "history.csv", 0},
        {"the speed-dial list as CSV", "book.csv", DATA_FILE_SPEED_DIAL},
        {"the speed-dial list as .dat3", "book.dat3", DATA_FILE_SPEED_DIAL},
        {"the extension book as .dat4", "book.dat4", DATA_FILE_EXTENSIONS},
    };
    const auto run = [this](int kind, const std::string& path) {
        dialogs.Answer(path);
        if (kind == 0) {
            CallHistoryFileForm().ExportCallHistoryCsv();
            return;
        }
        g_phoneBookFileKind = kind;
        PhoneBookFileForm().SavePhoneBookFile();
    };
    ScopedFileStepSeam useSeam(ActAtStep);
    // A new file is saved readable by the user alone, so that whatever the
    // other user could read of it they would have got by a move.
    struct UserAloneMask {
        mode_t previous = ::umask(077);
        ~UserAloneMask() { ::umask(previous); }
    } mask;
    int runs = 0;
    int made = 0;
    for (const auto& save : saves) {
        for (const Move& move : AttackTable()) {
            SCOPED_TRACE(std::string(save.what) + ": " + move.what + ", " + AttackStepName(move.step));
            ++runs;
            Tree tree;
            boxes.Clear();
            // The chosen name, or the user's own link of that name into the
            // shared folder.
            const std::string chosen = tree.save + "/" + save.name;
            if (move.throughLink) {
                ASSERT_EQ(::symlink((tree.linked + "/book").c_str(), chosen.c_str()), 0);
            }
            g_waiting = Waiting{&move, &tree, chosen};
            if (move.step == AttackStep::SETUP) {
                g_waiting.done = true;
                ASSERT_EQ(move.act(tree, chosen), 0);
            }
            run(save.kind, chosen);
            g_waiting.move = nullptr;
            EXPECT_EQ(g_waiting.result, 0) << "the move could not be made";
            made += g_waiting.done ? 1 : 0;

            EXPECT_TRUE(tree.SecretKept());
            EXPECT_TRUE(AnotherUserReadsNothingHolding(tree.root.Path(), MARK));
            EXPECT_TRUE(NoTemporaryFileLeft(tree.root.Path()));
            // A save that says nothing saved the data in a file of the user's.
            if (boxes.Calls().empty()) {
                EXPECT_TRUE(AFileOfTheUsersHolds(tree.root.Path(), MARK));
            } else {
                EXPECT_TRUE(OffersARemedy(boxes.Calls().back().text)) << Cp932ToUtf8(boxes.Calls().back().text);
            }
        }
    }
    EXPECT_GT(made, runs * 3 / 4) << made << " moves made in " << runs << " runs";
}

}  // namespace
