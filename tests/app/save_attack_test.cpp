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
#include "tests/support/file_form_fakes.h"
#include "tests/support/folder_files.h"
#include "tests/support/image_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// What every save holds: a number of the book and a name of the history.
const std::string MARK = "0312345678";
const std::string SECRET = "the user's private file";

// The folders of one run: a root that everybody may pass, the user's
// private file, a shared folder (as /tmp is) that holds the folder of the
// save and the folder that the user's link "linked.csv" of the save's
// folder leads into.
struct Tree {
    TempFolder root;
    std::string secret = root.File("secret.txt");
    std::string above = root.File("shared");
    std::string save = above + "/save";
    std::string linked = above + "/linked";

    Tree() {
        ::chmod(root.Path().c_str(), 0755);
        TempFolder::WriteBytes(secret, SECRET);
        ::chmod(secret.c_str(), 0600);
        for (const std::string& f : {above, linked}) {
            ::mkdir(f.c_str(), 0700);
            ::chmod(f.c_str(), 01777);
        }
        ::mkdir(save.c_str(), 0755);
    }
};

enum class Step { SETUP, CHECKED, BEFORE_WRITE, BEFORE_RENAME };
const char* StepName(Step s) {
    static const char* names[] = {"before the save", "once checked", "before the write", "before the rename"};
    return names[int(s)];
}

// A move: what it does to the tree, given the path of the chosen name (0
// when done), at the first report of its step.
struct Move {
    std::string what;
    Step step;
    bool throughLink;  // the chosen name is the user's own link into the shared folder
    std::function<int(Tree&, const std::string& chosen)> act;
};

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
int Own(const std::string& folder, mode_t mode) {
    return ::chown(folder.c_str(), ANOTHER_USER, ANOTHER_USER) == 0 && ::chmod(folder.c_str(), mode) == 0 ? 0 : 1;
}
// The folder renamed away by its new owner and theirs, open to all, put in
// its place.
int SwapFolder(const std::string& above, const std::string& folder) {
    if (Own(above, 01777) != 0) return 1;
    return AsAnotherUser([&] {
        if (::rename(folder.c_str(), (folder + ".away").c_str()) != 0) return 1;
        return ::mkdir(folder.c_str(), 0777) == 0 ? ::chmod(folder.c_str(), 01777) : 1;
    })
               ? 0
               : 1;
}

std::vector<Move> AttackTable() {
    std::vector<Move> moves;
    const Step steps[] = {Step::SETUP, Step::CHECKED, Step::BEFORE_WRITE, Step::BEFORE_RENAME};
    struct Plant {
        const char* what;
        std::function<int(Tree&, const std::string&)> plant;
    } plants[] = {
        {"their file", [](Tree&, const std::string& p) { return TheirFile(p); }},
        {"their pipe",
         [](Tree&, const std::string& p) { return AsAnotherUser([&] { return ::mkfifo(p.c_str(), 0666); }) ? 0 : 1; }},
        {"their link to the private file",
         [](Tree& t, const std::string& p) {
             return AsAnotherUser([&] { return ::symlink(t.secret.c_str(), p.c_str()); }) ? 0 : 1;
         }},
        {"a hard link to the private file",
         [](Tree& t, const std::string& p) { return ::link(t.secret.c_str(), p.c_str()); }},
    };
    for (const Plant& p : plants) {
        for (Step step : steps) {
            // Under the chosen name in a shared folder.
            moves.push_back({std::string(p.what) + " under the chosen name in a shared folder", step, false,
                             [p](Tree& t, const std::string& chosen) {
                                 ::chmod(t.save.c_str(), 01777);
                                 return p.plant(t, chosen);
                             }});
            // Where the user's own link under the chosen name leads.
            moves.push_back({std::string(p.what) + " where the user's link leads", step, true,
                             [p](Tree& t, const std::string&) { return p.plant(t, t.linked + "/book"); }});
        }
    }
    for (Step step : {Step::CHECKED, Step::BEFORE_WRITE, Step::BEFORE_RENAME}) {
        moves.push_back({"the save's folder swapped", step, false,
                         [](Tree& t, const std::string&) { return SwapFolder(t.above, t.save); }});
        moves.push_back({"the link's folder swapped", step, true,
                         [](Tree& t, const std::string&) { return SwapFolder(t.above, t.linked); }});
    }
    const struct {
        const char* what;
        bool throughLink;
        std::function<int(Tree&)> act;
    } folders[] = {
        {"the save's folder theirs, sticky", false, [](Tree& t) { return Own(t.save, 01777); }},
        {"the save's folder theirs", false, [](Tree& t) { return Own(t.save, 0755); }},
        {"the save's folder open to all", false, [](Tree& t) { return ::chmod(t.save.c_str(), 0777); }},
        {"the save's folder open to its group", false, [](Tree& t) { return ::chmod(t.save.c_str(), 0775); }},
        {"the folder above theirs", false, [](Tree& t) { return Own(t.above, 0755); }},
        {"the folder above open to all", false, [](Tree& t) { return ::chmod(t.above.c_str(), 0777); }},
        {"the link's folder theirs, sticky", true, [](Tree& t) { return Own(t.linked, 01777); }},
        {"the link's folder open to all", true, [](Tree& t) { return ::chmod(t.linked.c_str(), 0777); }},
    };
    for (const auto& f : folders)
        moves.push_back(
            {f.what, Step::SETUP, f.throughLink, [act = f.act](Tree& t, const std::string&) { return act(t); }});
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
    if (!w.move || w.done) return;
    const Step wanted = w.move->step;
    if ((wanted == Step::CHECKED && step == FileStep::CHECKED) ||
        (wanted == Step::BEFORE_WRITE && step == FileStep::BEFORE_WRITE) ||
        (wanted == Step::BEFORE_RENAME && step == FileStep::BEFORE_RENAME)) {
        w.done = true;
        w.result = w.move->act(*w.tree, w.chosen);
    }
}

using ScopedFileStepSeam = ScopedSeam<FileStepSeam, SetFileStepSeam>;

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

bool AFileOfTheUsersHolds(const std::string& folder, const std::string& mark) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            FileText(it->path().string()).find(mark) != std::string::npos)
            return true;
    }
    return false;
}

// No temporary file of a save is left anywhere in the tree.
bool NoTemporaryFileLeft(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        if (it->path().filename().string().rfind(".pbx-", 0) == 0) return false;
    return true;
}

bool OffersARemedy(const std::string& text) {
    for (const char* remedy : {"chmod", "mkdir -m 700"})
        if (text.find(Utf8ToCp932(remedy)) != std::string::npos) return true;
    return false;
}

// The saves of the file dialogs, each of the file at `path`.
struct Save {
    const char* what;
    const char* name;
    std::function<void(const std::string& path, FakeFileDialog& dialogs)> run;
};

class SaveAttack : public ImageTest, protected FileFormFakes {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
        SetLocalClock({2024, 2, 3, 4, 5, 6});
        SpeedDialRecord r;
        r.Clear();
        std::strcpy(r.Number(), MARK.c_str());
        ASSERT_EQ(StoreSpeedDialEntry(0, r), 1);
        ExtensionDirectoryEntry e;
        e.Clear();
        std::strcpy(e.Number(), "101");
        std::strcpy(e.Name(), MARK.c_str());
        ASSERT_EQ(StoreExtensionDirectoryEntry(0, 101, e), 1);
        CallHistoryRecord call;
        call.SetItemNumber(1);
        call.SetText(CallHistoryField::Date, "2024/02/03");
        call.SetText(CallHistoryField::CallerName, MARK.substr(0, 10).c_str());
        g_callHistory[0] = call;
    }
    void TearDown() override { ResetLocalClock(); }
};

TEST_F(SaveAttack, NoMoveOfAnotherUserGetsTheSavedDataOrAFileOfTheUsers) {
    const Save saves[] = {
        {"the call history", "history.csv",
         [](const std::string& path, FakeFileDialog& dialogs) {
             CallHistoryFileForm form;
             dialogs.Answer(path);
             form.ExportCallHistoryCsv();
         }},
        {"the speed-dial list as CSV", "book.csv",
         [](const std::string& path, FakeFileDialog& dialogs) {
             PhoneBookFileForm form;
             g_phoneBookFileKind = DATA_FILE_SPEED_DIAL;
             dialogs.Answer(path);
             form.SavePhoneBookFile();
         }},
        {"the speed-dial list as .dat3", "book.dat3",
         [](const std::string& path, FakeFileDialog& dialogs) {
             PhoneBookFileForm form;
             g_phoneBookFileKind = DATA_FILE_SPEED_DIAL;
             dialogs.Answer(path);
             form.SavePhoneBookFile();
         }},
        {"the extension book as .dat4", "book.dat4",
         [](const std::string& path, FakeFileDialog& dialogs) {
             PhoneBookFileForm form;
             g_phoneBookFileKind = DATA_FILE_EXTENSIONS;
             dialogs.Answer(path);
             form.SavePhoneBookFile();
         }},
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
    for (const Save& save : saves) {
        for (const Move& move : AttackTable()) {
            SCOPED_TRACE(std::string(save.what) + ": " + move.what + ", " + StepName(move.step));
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
            if (move.step == Step::SETUP) {
                g_waiting.done = true;
                ASSERT_EQ(move.act(tree, chosen), 0);
            }
            save.run(chosen, dialogs);
            g_waiting.move = nullptr;
            EXPECT_EQ(g_waiting.result, 0) << "the move could not be made";
            made += g_waiting.done ? 1 : 0;

            EXPECT_EQ(FileText(tree.secret), SECRET);
            struct stat st {};
            ASSERT_EQ(::lstat(tree.secret.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 0u);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            EXPECT_TRUE(NothingTheyReadHolds(tree.root.Path(), MARK));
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
