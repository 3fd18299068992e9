// Another local user, played by a child process under uid and gid 65534
// when the tests run as root.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The other user's uid and gid.
constexpr uid_t ANOTHER_USER = 65534;

// Runs `steps` in a child process as the other user; true when it answered
// 0.
inline bool AsAnotherUser(const std::function<int()>& steps) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::setgid(ANOTHER_USER) == 0 && ::setuid(ANOTHER_USER) == 0 && steps() == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
