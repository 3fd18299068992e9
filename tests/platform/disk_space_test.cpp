// The file-dialog and free-space seams.
#include <gtest/gtest.h>

#include "platform/disk_space.h"
#include "platform/file_dialog.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(PlatformFilesTest, FreeSpaceOfAFolderAndOfNone) {
    TempFolder folder;
    std::optional<uint64_t> free = FreeDiskBytes(folder.Path());
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    EXPECT_FALSE(FreeDiskBytes(folder.File("missing/")).has_value());

    FakeDiskSpace fake(1234);
    ScopedDiskSpace use(&fake);
    EXPECT_EQ(FreeDiskBytes("/x/"), 1234u);
    EXPECT_EQ(fake.Folders(), std::vector<std::string>{"/x/"});
}

TEST(PlatformFilesTest, WithoutAUserInterfaceEveryDialogIsCancelled) {
    EXPECT_FALSE(ChooseFile(FileDialogRequest{}).has_value());
    FakeFileDialog fake;
    fake.Answer("/a");
    {
        ScopedFileDialog use(&fake);
        EXPECT_EQ(ChooseFile(FileDialogRequest{}), "/a");
        EXPECT_FALSE(ChooseFile(FileDialogRequest{}).has_value());
    }
    EXPECT_FALSE(ChooseFile(FileDialogRequest{}).has_value());
    EXPECT_EQ(fake.Requests().size(), 2u);
}

}  // namespace
