// Putting a new file whole in the place of an old one, so that a failed
// write leaves the old file as it was: the new content is written under a
// unique name beside the file and renamed over it once it is whole. Paths
// are joined with "/". Every folder and file goes through the gate
// (phonebook/folder_gate.h).
#pragma once

#include <sys/types.h>

#include <string>

#include "phonebook/folder_gate.h"
#include "phonebook/text_file.h"
#include "platform/owned_descriptor.h"

// The new content of a file, written under a unique name in the file's
// folder through the descriptor that made it: Commit renames it over the
// file, while that name still holds the file made; otherwise it is removed
// when the object goes. A chosen name that is a symbolic link of the user's
// own (or a chain of them) stands for the file it leads to: that file is
// replaced and the link stays. A link of another user's on the way, at the
// name or further on, or a folder on the way that the folder rule refuses,
// is not taken, and nothing is made.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the new empty file beside the file that `chosen` leads to, with
    // that file's mode and group when it exists (when the user may not give
    // it that group, the group and others get only the rights that both had),
    // else with `newFileMode` as the umask leaves it; false when it cannot be
    // made, or when the file is no regular file of the user's own or may not
    // be written (another user's file is never replaced: the bytes would be
    // theirs to read). The
    // folder of `chosen` is opened through the gate (OpenFolder); a folder
    // that the folder rule refuses, there or on a link's way, fails it with
    // the refusal in `refusal` (when given).
    bool Create(const std::string& chosen, mode_t newFileMode = 0666, FolderRefusal* refusal = nullptr);
    // The same for a name of an open folder, already judged, whose path is
    // `folderPath`.
    bool Create(int folder, const std::string& folderPath, const std::string& name, mode_t newFileMode = 0666,
                FolderRefusal* refusal = nullptr);
    // What stood under the target's name when Create or Commit last failed
    // (FoundFile::MISSING when nothing stood in the way).
    FoundFile Found() const { return m_found; }
    // The new file's path, from the folder's path as given, for messages.
    const std::string& Path() const { return m_path; }
    // The new file, open for reading and writing while it is not committed.
    int Descriptor() const { return m_file.Get(); }
    // Writes the bytes at the new file's position; false when not all were.
    bool Write(const std::string& bytes) const;
    // Flushes the file to disk and puts it in place of the target, only
    // while its name still holds the file made; false (and the file removed,
    // the target unchanged) when that fails.
    bool Commit();

private:
    void Remove();

    OwnedDescriptor m_folder;  // the folder of the target and the new file
    OwnedDescriptor m_file;
    std::string m_target;  // the target's name in m_folder
    std::string m_name;    // the new file's name in m_folder
    std::string m_path;
    FoundFile m_found = FoundFile::MISSING;
};

// Puts the finished file `finished` (open), named `finishedName` in the
// folder `finishedFolder`, in the place of `targetName` of the folder
// `targetFolder` (both in one file system): renamed over what stands there
// when that is nothing or a regular file of the user's own, while its name
// still holds the finished file; or, where the name is a link of the
// user's own, copied whole into a ReplacementFile of the file that the link
// leads to (made with `newFileMode` when it is missing), which keeps the
// link and leaves that file as it was when the copy fails. Another user's
// link on the way, a folder there that the folder rule refuses, another
// user's file, a pipe or a device under the name or at the link's end are
// left as they are and nothing is put. The finished file is gone afterwards in every case; false
// when the target did not get its bytes.
bool PutFileInPlace(int finished, int finishedFolder, const std::string& finishedName, int targetFolder,
                    const std::string& targetName, mode_t newFileMode = 0666);
