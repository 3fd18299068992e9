// The one gate through which the tool opens the folders it writes into and
// the files it reads and writes there, for the transfers with the main unit
// and for the saves of the file dialogs.
//
// Other local users may write in some folders on the way (a shared folder
// open to all, as /tmp is, or a folder of theirs). A folder is taken, as an
// SSH client judges the folders of its keys, only when no one but the user
// can change what it holds: it is the user's own or root's, and neither its
// group nor others may write in it, unless it has the sticky bit (then
// others may add their own entries but neither rename nor remove the
// user's, and only its owner, the user or root, could). A symbolic link on
// the way is followed only when it is the user's own, and every folder that
// a link leads into is judged by the same rule.
//
// OpenFolder opens a folder by its path this way, judging every folder from
// the root down, and hands back its descriptor; from then on the folder is
// reached through the descriptor, never by its path again. OpenFileIn opens
// a file in a folder's descriptor: never through a link, never a pipe or a
// device, and never waiting for one; a file that the tool writes is a
// regular file of the user's own with no other hard link, or one it makes
// anew. Renames go through RenameMadeFile, which puts a file in place only
// while its name still holds the file that was made.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "platform/owned_descriptor.h"

// ---- Folders -------------------------------------------------------------------------

// Why a folder is not taken.
enum class FolderFault {
    NONE,
    MISSING,           // nothing there, no folder, or a folder that cannot be opened
    OTHER_USERS_LINK,  // another user's symbolic link on the way
    UNREACHABLE,       // a chain of links that does not end
    OTHER_OWNER,       // owned by a user other than the user and root
    WRITABLE,          // its group or others may write in it, and it has no sticky bit
    MOVED,             // its path no longer leads to the folder that was opened
};

// A refusal of a folder: what was found, and where.
struct FolderRefusal {
    FolderFault fault = FolderFault::NONE;
    std::string path;  // the folder refused, as the system names it (UTF-8)
    uid_t owner = 0;
    mode_t mode = 0;
    // The folder refused is the one that the way ends at, not one on it.
    bool atEnd = false;
};

// The folder rule for a folder's status: NONE when it is taken.
FolderFault JudgeFolder(const struct stat& info);

// Opens the folder of `path` (a relative path is taken from the current
// directory), judging every folder on the way from the root, the folder
// itself included, and following only the user's own links. True with the
// descriptor (open for reading where the folder may be read); false with
// the refusal of the first folder that failed.
bool OpenFolder(const std::string& path, OwnedDescriptor& folder, FolderRefusal& refusal);

// True when both descriptors are of the same folder (device and inode).
bool IsSameFile(int a, int b);

// A user as the messages name an owner (CP932): their name, when the system
// knows it, and their number ("nobody、UID 65534").
std::string OwnerText(uid_t uid);

// What a refusal found, as the messages name it (CP932): the owner with
// their name and number, the group's or others' write bit, a link.
std::string FolderFaultText(const FolderRefusal& refusal);
// The remedy that the user can carry out on the folder itself (CP932): the
// chmod that takes away the write bits of their own folder. "" when the
// folder is not theirs to change: the remedy is then to work in a folder of
// their own, which each caller says in its own words.
std::string FolderChmodRemedy(const FolderRefusal& refusal);

// ---- Names of a folder ------------------------------------------------------------------

// What stands under a name of a folder, a link of the user's own taken for
// what it leads to.
enum class FoundFile {
    MISSING,           // nothing (a link of the user's own to nothing counts)
    OWN_FILE,          // a regular file of the user's own
    OTHER_USERS_FILE,  // a regular file of another user's
    NOT_A_FILE,        // a folder, a pipe, a device or a socket
    OTHER_USERS_LINK,  // another user's link, at the name or on the way from it
    UNREACHABLE,       // a chain of links that does not end, or a failed look
    REFUSED_FOLDER,    // a folder on a link's way that the folder rule refuses
};

// What stands under a name, as the messages name it (CP932); nullptr for
// nothing, a file of the user's own, or a refused folder on the way (which
// FolderFaultText names).
const char* FoundFileText(FoundFile found);

// A regular file of the user's own: the owner is the process's effective
// user (root's files are root's own when the tool runs as root).
bool IsOwnRegularFile(const struct stat& info);

// True when the user may remove or rename the entry `name` of the folder:
// a folder with the sticky bit lets only the entry's owner and the folder's
// do so.
bool MayRemoveEntry(int folder, const std::string& name);

// Where a name of an open folder leads: the folder that holds the file at
// the end of its links (the folder itself when the name is no link) and the
// file's name in it, with the path of the file (`shownPath`, built from the
// folder's path given) for messages. Only links of the user's own are
// followed, at every step: at the name itself, and at every part of a
// link's text; every folder that the way enters is judged by the folder
// rule (JudgeFolder).
struct FilePlace {
    OwnedDescriptor folder;
    std::string name;
    std::string shownPath;
};
// False with `found` OTHER_USERS_LINK, UNREACHABLE or REFUSED_FOLDER (and
// the folder's refusal in `refusal`, when given) when the way does not end
// at a name; otherwise what stands at the end, as FoundFile tells it.
bool FollowOwnLinks(int folder, const std::string& folderPath, const std::string& name, FilePlace& place,
                    FoundFile& found, FolderRefusal* refusal = nullptr);

// What stands under the name of the open folder, its own links followed.
FoundFile LookAtName(int folder, const std::string& name, FolderRefusal* refusal = nullptr);

// ---- Files -----------------------------------------------------------------------------------

// How OpenFileIn opens a file.
enum class FileUse {
    READ,         // a regular file of the user's own, read
    READ_CHOSEN,  // a regular file that the user chose, anyone's, links followed
    WRITE,        // a regular file of the user's own with no other link, emptied, or made
    CREATE,       // made anew (O_EXCL) with the mode given, open for reading and writing
};

// Opens the name of the open folder (AT_FDCWD for a path) for the use:
// never through a link (but for READ_CHOSEN), never a pipe, a device or a
// folder, and never waiting for a pipe's other end. The descriptor, or -1
// with errno: EPERM for another user's file, EINVAL for what is no regular
// file, EMLINK for a file with another hard link, ELOOP for a link, EEXIST
// for a name that stands where a file is made anew.
int OpenFileIn(int folder, const std::string& name, FileUse use, mode_t mode = 0600);

// Renames `name` of `fromFolder`, the open file `file`, to `target` of
// `toFolder`, only while `name` still holds that file (device and inode);
// false when it does not or the rename fails.
bool RenameMadeFile(int file, int fromFolder, const std::string& name, int toFolder, const std::string& target);
// Removes `name` of the folder only while it holds the open file `file`.
void RemoveMadeFile(int file, int folder, const std::string& name);

// ---- Steps that a test acts at ----------------------------------------------------------------

// The steps of a write at which a test may act as another user would: once
// the folders are checked, right before a file is opened for writing or
// made, and right before a made file is renamed into its place. `name` is
// the file's name ("" for the check of folders).
enum class FileStep { CHECKED, BEFORE_WRITE, BEFORE_RENAME };
using FileStepSeam = void (*)(FileStep step, const std::string& name);
// Installs the seam (none in the product); answers the one it replaces.
FileStepSeam SetFileStepSeam(FileStepSeam seam);
// Calls the seam, when one is installed.
void AtFileStep(FileStep step, const std::string& name);
