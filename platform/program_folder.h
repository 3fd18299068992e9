// The folder of the running program file, ending in "/"; the program's own
// files (such as the web editor's pages) stand beside it.
//
// The implementation is process-wide and replaceable; the default asks the
// system; the tests install testing/fake_program_folder.h.
#pragma once

#include <string>

#include "platform/scoped_seam.h"

class IProgramFolder {
public:
    virtual ~IProgramFolder() = default;
    // Empty when the system cannot tell.
    virtual std::string Folder() = 0;
};

// Through the installed implementation.
std::string RunningProgramFolder();

// Installs an implementation (nullptr restores the system's) and returns the
// one installed before (nullptr for the system's).
IProgramFolder* SetProgramFolder(IProgramFolder* implementation);

using ScopedProgramFolder = ScopedSeam<IProgramFolder*, SetProgramFolder>;

// The link /proc/self/exe, cut after its last "/" (which stays). No length
// is fixed: a folder of any length is given whole.
class SystemProgramFolder : public IProgramFolder {
public:
    std::string Folder() override;
};
