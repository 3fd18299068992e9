/*
 * Answers where the running program stands through a replaceable process-wide pointer, which
 * starts at the implementation that reads the system's link.
 */
#include "platform/program_folder.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace {

SystemProgramFolder g_systemProgramFolder;
std::atomic<IProgramFolder*> g_programFolder{&g_systemProgramFolder};

}  // namespace

std::string RunningProgramFolder() { return g_programFolder.load()->Folder(); }

IProgramFolder* SetProgramFolder(IProgramFolder* implementation) {
    IProgramFolder* previous = g_programFolder.exchange(implementation ? implementation : &g_systemProgramFolder);
    return previous == &g_systemProgramFolder ? nullptr : previous;
}

std::string SystemProgramFolder::Folder() {
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    // A link that cannot be read gives an empty folder, not an exception.
    if (error) return {};
    const size_t slash = program.rfind('/');
    // The slash stays: "/opt/app/tool" gives "/opt/app/".
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}
