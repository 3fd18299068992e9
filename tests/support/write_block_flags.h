// A fixture for the tests of the write-confirm choice: g_writeBlockFlags
// cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include "link/transfer.h"

class WriteBlockFlagsTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (int& flag : g_writeBlockFlags) flag = 0;
    }
};
