// A fixture that brings the whole system-data image back to its start state
// before every test, so that no test leaks state into another.
#pragma once

#include <gtest/gtest.h>

// Zeros every byte of the image, loose areas included, runs the cold start
// and empties the phone-book layer's own state.
void ResetImageForTest();

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetImageForTest(); }
};
