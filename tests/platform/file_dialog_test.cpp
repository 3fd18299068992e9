/*
 * Checks that a file dialog gives no value unless an installed fake has an answer queued.
 */
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include "testing/fake_file_dialog.h"

namespace {

TEST(PlatformFilesTest, WithoutAUserInterfaceEveryDialogIsCancelled) {
    EXPECT_FALSE(ChooseFile(FileDialogRequest{}).has_value());
    FakeFileDialog fake;
    fake.Answer("/a");
    {
        ScopedFileDialog use(&fake);
        EXPECT_EQ(ChooseFile(FileDialogRequest{}), "/a");
        // The single answer is used up, so this request is recorded but counts as cancelled.
        EXPECT_FALSE(ChooseFile(FileDialogRequest{}).has_value());
    }
    EXPECT_FALSE(ChooseFile(FileDialogRequest{}).has_value());
    EXPECT_EQ(fake.Requests().size(), 2u);
}

}  // namespace
