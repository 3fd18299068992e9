// What the attack tables of another local user share (tests/link and
// tests/app): the folders of one run, the steps at which a move is made,
// and the folder moves.
#pragma once

#include <string>

#include "phonebook/folder_gate.h"
#include "tests/support/temp_folder.h"

// The folders of one run: a root that everybody may pass, the user's
// private file, a folder open to all with the sticky bit (as /tmp is) and,
// in it, a second one that a link of the user's own leads into.
struct AttackTree {
    AttackTree();

    TempFolder root;
    std::string secret = root.File("secret.txt");
    std::string above = root.File("shared");
    std::string linked = above + "/linked";

    // The private file is as it was made: its bytes, the user's, mode 0600.
    bool SecretKept() const;
};

// The steps at which a move is made: before the operation, or at the file
// seam's first report of the step (phonebook/folder_gate.h).
enum class AttackStep { SETUP, CHECKED, BEFORE_WRITE, BEFORE_RENAME };
constexpr AttackStep ATTACK_STEPS[] = {AttackStep::SETUP, AttackStep::CHECKED, AttackStep::BEFORE_WRITE,
                                       AttackStep::BEFORE_RENAME};
const char* AttackStepName(AttackStep step);
// True when the seam's report is of the step.
bool IsAtStep(AttackStep step, FileStep reported);

// The folder renamed away by the other user and theirs, open to all, put in
// its place, after `holder`, the folder that holds it, was given to them
// (only the owner of a folder with the sticky bit may rename what another
// user has in it); 0 when done.
int SwapFolderAsItsOwner(const std::string& holder, const std::string& folder);

// What a refusal that the user can act on says: the chmod of their own
// folder, removing what stands in the way, or how to make a folder of
// their own.
bool OffersARemedy(const std::string& text);

// True when a regular file of the user's own under the folder holds `mark`.
bool AFileOfTheUsersHolds(const std::string& folder, const std::string& mark);
