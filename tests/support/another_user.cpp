/*
 * Runs steps under another uid and gid in a forked child and turns the child's exit status into a
 * result. Planting a file, pipe or symbolic link and searching for a mark go through that child,
 * while the hard link and the change of a folder's owner are made in the calling process.
 */
#include "tests/support/another_user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/owned_descriptor.h"

bool AsAnotherUser(const std::function<int()>& steps) {
    const pid_t child = ::fork();
    // The group goes first, because after setuid the process no longer has the right to change it.
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent.
    if (child == 0) ::_exit(::setgid(ANOTHER_USER) == 0 && ::setuid(ANOTHER_USER) == 0 && steps() == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int PlantTheirFile(const std::string& path) {
    return AsAnotherUser([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) return 1;
        ::close(fd);
        // The umask cuts the mode given to open, 0666 to 0644 under 022, so the mode is set again
        // here.
        return ::chmod(path.c_str(), 0666);
    })
               ? 0
               : 1;
}

int PlantTheirPipe(const std::string& path) {
    return AsAnotherUser([&] { return ::mkfifo(path.c_str(), 0666); }) ? 0 : 1;
}

int PlantTheirLink(const std::string& path, const std::string& to) {
    return AsAnotherUser([&] { return ::symlink(to.c_str(), path.c_str()); }) ? 0 : 1;
}

int PlantHardLink(const std::string& path, const std::string& to) { return ::link(to.c_str(), path.c_str()); }

int GiveFolderToAnotherUser(const std::string& folder, mode_t mode) {
    return ::chown(folder.c_str(), ANOTHER_USER, ANOTHER_USER) == 0 && ::chmod(folder.c_str(), mode) == 0 ? 0 : 1;
}

bool AnotherUserReadsNothingHolding(const std::string& folder, const std::string& mark) {
    return AsAnotherUser([&] {
        namespace fs = std::filesystem;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             it != end; it.increment(error)) {
            // O_NONBLOCK keeps a pipe without a writer from blocking the open, and O_NOFOLLOW
            // makes the open fail on a link.
            const OwnedDescriptor file(::open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
            struct stat st {};
            if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // The whole file is gathered before the search, so a mark split across two reads is
            // found.
            std::string bytes;
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(file.Get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(n));
            if (bytes.find(mark) != std::string::npos) return 1;
        }
        return 0;
    });
}

const std::vector<NameMove>& MovesUnderAName() {
    static const std::vector<NameMove> moves{
        {"their file", [](const std::string& path, const std::string&) { return PlantTheirFile(path); }},
        {"their pipe", [](const std::string& path, const std::string&) { return PlantTheirPipe(path); }},
        {"their link to the private file", PlantTheirLink},
        {"a hard link to the private file", PlantHardLink},
    };
    return moves;
}
