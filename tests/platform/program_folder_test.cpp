/*
 * Checks the running program's folder against the /proc/self/exe link, then that a fake replaces
 * it.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/fake_program_folder.h"

namespace {

TEST(ProgramFolderTest, TheFolderOfTheRunningProgramEndsInASeparator) {
    const std::string folder = SystemProgramFolder().Folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.front(), '/');
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // Callers append a file name directly, so folder plus name must give the exact path, with one
    // separator between.
    EXPECT_EQ(folder + std::filesystem::path(program).filename().string(), program);

    FakeProgramFolder fake("/opt/pbx/");
    ScopedProgramFolder installed(&fake);
    EXPECT_EQ(RunningProgramFolder(), "/opt/pbx/");
}

}  // namespace
