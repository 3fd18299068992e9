/*
 * Pins the bytes of both progress window captions and the progress message number, which sender
 * and window must agree on.
 */
#include "app/texts.h"
#include "link/progress_messages.h"
#include "link/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The captions are Shift_JIS bytes; the messages follow WM_USER.
TEST(ProgressMessagesTest, CaptionsAreShiftJis) {
    // Wrapping in std::string compares the text, not pointers.
    EXPECT_EQ(std::string(TRANSFER_PROGRESS_CAPTION),
              "\x83\x66\x81\x5b\x83\x5e\x92\xca\x90\x4d\x8e\xc0\x8d\x73\x92\x86");
    EXPECT_EQ(std::string(FILE_PROGRESS_CAPTION), "\x83\x74\x83\x40\x83\x43\x83\x8b\x8d\xec\x90\xac\x92\x86");
    EXPECT_EQ(WM_PROGRESS_COUNT, 0x0400u + 104);
}

}  // namespace
