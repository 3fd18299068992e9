/*
 * Reports a folder's free space through a replaceable process-wide object, by default one that
 * asks statvfs.
 */
#include "platform/disk_space.h"

#include <sys/statvfs.h>

#include <atomic>

namespace {

SystemDiskSpace g_systemDiskSpace;
std::atomic<IDiskSpace*> g_diskSpace{&g_systemDiskSpace};

}  // namespace

std::optional<uint64_t> FreeDiskBytes(const std::string& folder) { return g_diskSpace.load()->FreeBytes(folder); }

IDiskSpace* SetDiskSpace(IDiskSpace* implementation) {
    IDiskSpace* previous = g_diskSpace.exchange(implementation ? implementation : &g_systemDiskSpace);
    return previous == &g_systemDiskSpace ? nullptr : previous;
}

std::optional<uint64_t> SystemDiskSpace::FreeBytes(const std::string& folder) {
    struct statvfs info {};
    // An empty name stands for the current folder.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts units of f_frsize, not f_bsize; both are widened before multiplying.
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}
