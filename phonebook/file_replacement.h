// Putting a new file whole in the place of an old one, so that a failed
// write leaves the old file as it was: the new content is written under a
// unique name beside the file and renamed over it once it is whole. Paths
// are joined with "/".
#pragma once

#include <string>

// The folder of a path, up to and including its last "/" ("" for a bare
// name), and the name after it.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// The new content of a file, written under a unique name in the file's
// folder: Commit renames it over the file; otherwise it is removed when the
// object goes. A chosen path that is a symbolic link (or a chain of them)
// stands for the file it leads to: that file is replaced and the link stays.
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
    // no regular file.
    bool Create(const std::string& chosen);
    const std::string& Path() const { return m_path; }
    // Flushes the file to disk and puts it in place of the target; false
    // (and the file removed, the target unchanged) when either fails.
    bool Commit();

private:
    std::string m_target;
    std::string m_path;
};

// Puts the finished file `finished` in the place of `target` (both in one
// file system): renamed over whatever stands there, or, where `target` is a
// link of the user's own, copied whole into a ReplacementFile of the file
// that the link leads to, which keeps the link and leaves that file as it
// was when the copy fails. Another user's link at `target` is left as it
// is and nothing is put. `finished` is gone afterwards in every case; false
// when `target` did not get its bytes.
bool PutFileInPlace(const std::string& finished, const std::string& target);
