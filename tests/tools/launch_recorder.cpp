// Stands in for the desktop's browser opener in the launcher's tests: writes
// what it was started with to the file named by PBX_LAUNCH_RECORD, when that
// is set, one item a line ("arg\tTEXT" for each argument, then
// "stdin\tTARGET", "stdout\tTARGET", "own-group\t0|1" and "sockets\tCOUNT",
// the sockets among its open descriptors); then, when PBX_LAUNCH_HOLD names
// a file, waits until that file exists (as an opener that found no browser
// that starts would hang; at most two minutes); and ends with the exit status
// PBX_LAUNCH_EXIT (0 when unset).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace {

std::string TargetOf(const std::string& link) {
    std::error_code error;
    std::string target = std::filesystem::read_symlink(link, error).string();
    return error ? "?" : target;
}

// Writes the record; false when it could not be put in place.
bool WriteRecord(const char* record, int argc, char** argv) {
    // Written under another name and renamed, so that a reader sees the
    // record whole or not at all.
    const std::string partial = std::string(record) + ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (int i = 1; i < argc; ++i) out << "arg\t" << argv[i] << "\n";
    out << "stdin\t" << TargetOf("/proc/self/fd/0") << "\n";
    out << "stdout\t" << TargetOf("/proc/self/fd/1") << "\n";
    out << "own-group\t" << (getpgrp() == getpid() ? 1 : 0) << "\n";
    int sockets = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (TargetOf(entry.path().string()).rfind("socket:", 0) == 0) ++sockets;
    }
    out << "sockets\t" << sockets << "\n";
    out.close();
    std::filesystem::rename(partial, record, error);
    return !error;
}

void Hold(const char* release) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(release) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

int main(int argc, char** argv) {
    const char* record = std::getenv("PBX_LAUNCH_RECORD");
    if (record && !WriteRecord(record, argc, argv)) return 1;
    if (const char* release = std::getenv("PBX_LAUNCH_HOLD")) Hold(release);
    const char* status = std::getenv("PBX_LAUNCH_EXIT");
    return status ? std::atoi(status) : 0;
}
