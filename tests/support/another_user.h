// Another local user, played by a child process under uid and gid 65534
// when the tests run as root, and the moves that they can make.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The other user's uid and gid.
constexpr uid_t ANOTHER_USER = 65534;

// Runs `steps` in a child process as the other user; true when it answered
// 0.
bool AsAnotherUser(const std::function<int()>& steps);

// Their moves under a path, each made as the other user; 0 when made.
int PlantTheirFile(const std::string& path);  // a file open to all
int PlantTheirPipe(const std::string& path);
int PlantTheirLink(const std::string& path, const std::string& to);
// A hard link to `to` (a file of the user's), made by the test: the kernel
// lets another user make it only where protected_hardlinks is off.
int PlantHardLink(const std::string& path, const std::string& to);

// The folder given to the other user with the mode; 0 when done.
int GiveFolderToAnotherUser(const std::string& folder, mode_t mode);

// True when, as the other user, no regular file under the folder that they
// may read holds `mark`.
bool AnotherUserReadsNothingHolding(const std::string& folder, const std::string& mark);

// The other user's moves under a name that the tool uses: their file, their
// pipe, their link to the user's private file, a hard link to it. `make`
// answers 0 when made.
struct NameMove {
    const char* what;
    int (*make)(const std::string& path, const std::string& privateFile);
};
const std::vector<NameMove>& MovesUnderAName();
