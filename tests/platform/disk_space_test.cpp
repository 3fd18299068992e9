/*
 * Checks the free-space query against a real folder, a missing one, which gives no value, and a
 * fake whose figure and recorded folder show that the call was redirected to it.
 */
#include "platform/disk_space.h"

#include <gtest/gtest.h>

#include "testing/fake_disk_space.h"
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

}  // namespace
