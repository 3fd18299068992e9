// Putting a new file whole in the place of an old one, so that a failed
// write leaves the old file as it was: the new content is written under a
// unique name beside the file and renamed over it once it is whole. Paths
// are joined with "/".
#pragma once

#include <string>

#include "phonebook/text_file.h"
#include "platform/owned_descriptor.h"

// The new content of a file, written under a unique name in the file's
// folder: Commit renames it over the file; otherwise it is removed when the
// object goes. A chosen name that is a symbolic link of the user's own (or
// a chain of them) stands for the file it leads to: that file is replaced
// and the link stays. A link of another user's on the way, at the name or
// further on (FollowOwnLinks), is not followed, and nothing is made.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Makes the new empty file beside the file that `chosen` leads to, with
    // that file's mode and group when it exists (when the user may not give
    // it that group, the group and others get only the rights that both had);
    // false when it cannot be made, or when the file may not be written or is
    // no regular file. The folder of `chosen` is taken as the system finds
    // it.
    bool Create(const std::string& chosen);
    // The same for a name of an open folder whose path is `folderPath`.
    bool Create(int folder, const std::string& folderPath, const std::string& name);
    // The new file's path, from the folder's path as given.
    const std::string& Path() const { return m_path; }
    // The new file, open for reading and writing while it is not committed.
    int Descriptor() const { return m_file.Get(); }
    // Flushes the file to disk and puts it in place of the target; false
    // (and the file removed, the target unchanged) when either fails.
    bool Commit();

private:
    void Remove();

    OwnedDescriptor m_folder;  // the folder of the target and the new file
    OwnedDescriptor m_file;
    std::string m_target;  // the target's name in m_folder
    std::string m_name;    // the new file's name in m_folder
    std::string m_path;
};

// Puts the finished file `finishedName` of the folder `finishedFolder` in
// the place of `targetName` of the folder `targetFolder` (both in one file
// system): renamed over what stands there when that is nothing or a regular
// file of the user's own, or, where the name is a link of the user's own,
// copied whole into a ReplacementFile of the file that the link leads to,
// which keeps the link and leaves that file as it was when the copy fails.
// Another user's link on the way, another user's file, a pipe or a device
// under the name are left as they are and nothing is put. The finished file
// is gone afterwards in every case; false when the target did not get its
// bytes.
bool PutFileInPlace(int finishedFolder, const std::string& finishedName, int targetFolder,
                    const std::string& targetName);
