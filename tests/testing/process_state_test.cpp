// ResetProcessState brings every global outside the image back to its start
// value, whatever the previous work left in it.
#include <gtest/gtest.h>

#include "app/main_app.h"
#include "app/phone_book_file_form.h"
#include "link/sockets.h"
#include "link/transfer.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/local_clock.h"
#include "testing/plain_ways.h"
#include "testing/process_state.h"
#include "web/page_data.h"

namespace {

// A show function that is not the start value, so that the last check can tell whether the reset
// took it out.
const char* CannedShow(uint8_t, const char*) { return ""; }

}  // namespace

// The switches of the fast ways start at the fast way, or at the plain way
// when the process runs with the plain ways (PBX_PLAIN_WAYS=1).
TEST(ProcessStateTest, ResetReturnsEveryGlobalToItsStartValue) {
    // Read before anything is changed: it decides both the way each switch is turned now and the
    // way expected after the reset.
    const bool plain = PlainWaysAskedFor();
    // Everything as a session might leave it, every switch the other way.
    g_extensionUsageIndex[5] = {{7, 8}, 2};
    g_usageCheckRecords[9] = {{'N', 'G'}, {'1', '0', '1'}};
    g_usageError = 1;
    g_usageErrorNumber = 42;
    g_duplicateCount = 3;
    g_duplicatePairs[0] = {4, 5};
    // An element far into the table, so that a reset of only the first records would be noticed.
    g_callHistory[2999].bytes[0] = 0x31;
    SetTelephoneKeyLock(1, 1, 1);
    SetConsoleKeyLock(128, 8, 16, 1);
    SetDataFileLocation("/tmp/", "x.csv");
    g_speedDialCsvHasLineGroup = 1;
    g_listCapacityCode = 990;
    g_historyMode = 1;
    g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS] = 1;
    g_cipherMode = CIPHER_MODE_CLEAR;
    g_cipherKey = 77;
    g_allowedPeer = "10.0.0.1";
    SetLocalClock({1999, 12, 31, 23, 59, 58});
    g_workingFolder = "/tmp";
    g_duplicateCheck = 0;
    // Each switch gets the opposite of its start value; set to the start value, it would pass the
    // later check even if the reset left it alone.
    SetSpeedDialLookup(plain ? SpeedDialLookup::Indexed : SpeedDialLookup::LiteralScan);
    g_phoneBookLoaded = 1;
    g_fileDialogMode = FILE_DIALOG_SAVE;
    g_phoneBookFileKind = 2;
    g_chosenFileFolder = "/tmp/";
    SetPageDataReading(plain ? PageDataReading::Direct : PageDataReading::Typed);
    // Turns all the switches together, so those without a setter call of their own here also start
    // from the wrong way.
    SetAllPlainWays(!plain);
    SetPageShowFunction(CannedShow);

    // Makes sure the lock really took hold; otherwise the 0 expected after the reset would prove
    // nothing. ASSERT ends the test here if it did not.
    ASSERT_EQ(GetConsoleKeyLock(128, 8, 16), 1);
    ResetProcessState();

    // An empty row has count 0 but -1 in every entry, so filling the table with zeros would not
    // pass. Row 5 held {7, 8} with count 2.
    for (const ExtensionUsageRow& row : g_extensionUsageIndex) {
        EXPECT_EQ(row.count, 0);
        for (int32_t e : row.entry) EXPECT_EQ(e, -1);
    }
    EXPECT_EQ(g_usageCheckRecords[9].mark[0], 0);
    // Index 2 is the last character of the "101" stored above.
    EXPECT_EQ(g_usageCheckRecords[9].usage[2], 0);
    EXPECT_EQ(g_usageError, 0);
    EXPECT_EQ(g_usageErrorNumber, 0);
    EXPECT_EQ(g_duplicateCount, 0);
    EXPECT_EQ(g_duplicatePairs[0].lower, 0);
    EXPECT_EQ(g_duplicatePairs[0].higher, 0);
    EXPECT_EQ(g_callHistory[2999].bytes[0], 0);
    EXPECT_EQ(GetTelephoneKeyLock(1, 1), 0);
    EXPECT_EQ(GetConsoleKeyLock(128, 8, 16), 0);
    EXPECT_EQ(g_dataFolder, "");
    EXPECT_EQ(g_dataFileName, "");
    EXPECT_EQ(g_speedDialCsvHasLineGroup, 0);
    EXPECT_EQ(g_listCapacityCode, 0u);
    EXPECT_EQ(g_historyMode, 0);
    EXPECT_EQ(g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS], 0);
    EXPECT_EQ(g_cipherMode.load(), CIPHER_MODE_ENCIPHERED);
    EXPECT_EQ(g_cipherKey.load(), NO_CIPHER_KEY);
    EXPECT_EQ(g_allowedPeer, "");
    // The time after the reset depends on when the test runs, so only the year set above is ruled
    // out.
    EXPECT_NE(LocalNow().year, 1999);
    EXPECT_EQ(g_workingFolder, "");
    // This check is on at the start, which is why it was set to 0 above rather than 1.
    EXPECT_EQ(g_duplicateCheck, 1);
    EXPECT_EQ(GetSpeedDialLookup(), plain ? SpeedDialLookup::LiteralScan : SpeedDialLookup::Indexed);
    EXPECT_EQ(g_phoneBookLoaded, 0);
    EXPECT_EQ(g_fileDialogMode, FILE_DIALOG_READ);
    EXPECT_EQ(g_phoneBookFileKind, 0);
    EXPECT_EQ(g_chosenFileFolder, "");
    EXPECT_EQ(GetPageDataReading(), plain ? PageDataReading::Typed : PageDataReading::Direct);
    for (const PlainWaySwitch& way : PlainWaySwitches()) EXPECT_EQ(way.isPlain(), plain) << way.name;
    // The setter returns the function it replaces, so nullptr here means CannedShow was already
    // gone.
    EXPECT_EQ(SetPageShowFunction(nullptr), nullptr);
}
