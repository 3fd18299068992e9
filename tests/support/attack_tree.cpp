/*
 * Sets up a folder tree with a private file, matches attack steps to the reports of the file seam,
 * and swaps a folder as another user. The checks look at the private file's bytes, owner and mode,
 * at the wording of a refusal and at what the user's own files hold.
 */
#include "tests/support/attack_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sjis.h"
#include "tests/support/another_user.h"
#include "tests/support/folder_files.h"

namespace {

const std::string SECRET = "the user's private file";

}  // namespace

AttackTree::AttackTree() {
    ::chmod(root.Path().c_str(), 0755);
    TempFolder::WriteBytes(secret, SECRET);
    ::chmod(secret.c_str(), 0600);
    // The order matters, as linked lies inside above; chmod then sets the full mode, which the
    // umask does not cut.
    for (const std::string& f : {above, linked}) {
        ::mkdir(f.c_str(), 0700);
        ::chmod(f.c_str(), 01777);
    }
}

bool AttackTree::SecretKept() const {
    // lstat looks at the name itself, so a link put in its place fails the check even when it
    // leads to the same bytes.
    struct stat st {};
    return FileText(secret) == SECRET && ::lstat(secret.c_str(), &st) == 0 && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0600;
}

const char* AttackStepName(AttackStep step) {
    static const char* names[] = {"before the operation", "once checked", "before the write", "before the rename"};
    return names[int(step)];
}

// SETUP comes before any report, so it matches none and gives false.
bool IsAtStep(AttackStep step, FileStep reported) {
    return (step == AttackStep::CHECKED && reported == FileStep::CHECKED) ||
           (step == AttackStep::BEFORE_WRITE && reported == FileStep::BEFORE_WRITE) ||
           (step == AttackStep::BEFORE_RENAME && reported == FileStep::BEFORE_RENAME);
}

int SwapFolderAsItsOwner(const std::string& holder, const std::string& folder) {
    if (GiveFolderToAnotherUser(holder, 01777) != 0) return 1;
    return AsAnotherUser([&] {
        if (::rename(folder.c_str(), (folder + ".away").c_str()) != 0) return 1;
        return ::mkdir(folder.c_str(), 0777) == 0 ? ::chmod(folder.c_str(), 01777) : 1;
    })
               ? 0
               : 1;
}

bool OffersARemedy(const std::string& text) {
    for (const char* remedy : {"chmod", "mkdir -m 700", "取り除く", "削除する"})
        if (text.find(Utf8ToCp932(remedy)) != std::string::npos) return true;
    return false;
}

bool AFileOfTheUsersHolds(const std::string& folder, const std::string& mark) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
        // Type and owner are tested before the read, so a pipe, which could block it, is not
        // opened.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            FileText(it->path().string()).find(mark) != std::string::npos)
            return true;
    }
    return false;
}
