#include "testing/process_state.h"

#include <cstring>

#include "app/main_app.h"
#include "app/phone_book_file_form.h"
#include "engine/console.h"
#include "link/sockets.h"
#include "link/transfer.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/local_clock.h"
#include "testing/plain_ways.h"
#include "web/page_data.h"

void ResetProcessState() {
    // Programming console: the unit window of the hex memory view reads 0;
    // no command form or number's entry bytes kept from earlier texts.
    ClearUnitWindow();
    ForgetKeptForms();

    // The switches of the fast ways (testing/plain_ways.def): each to its
    // fast way, or to its plain way when the process runs with plain ways.
    // Setting them drops the duplicate index and the usage row map, rebuilt
    // on use, and notes the whole phone-book area: the next refresh copies
    // it.
    ResetPlainWays();

    // Speed dial.
    ResetExtensionUsageIndex();  // g_extensionUsageIndex: every entry -1, every count 0
    std::memset(g_usageCheckRecords, 0, sizeof g_usageCheckRecords);
    g_usageError = 0;
    g_usageErrorNumber = 0;
    g_duplicateCount = 0;
    std::memset(g_duplicatePairs, 0, sizeof g_duplicatePairs);

    // Call history: g_callHistory, every slot empty (zero bytes).
    ClearCallHistory();

    // Key data: the telephone and console key lock flags, every key unlocked.
    ResetKeyLockFlags();

    // Data files.
    SetDataFileLocation("", "");  // g_dataFolder, g_dataFileName
    g_speedDialCsvHasLineGroup = 0;
    g_listCapacityCode = 0;

    // Phone book: the duplicate check on, no phone book loaded.
    g_duplicateCheck = 1;
    g_phoneBookLoaded = 0;

    // Transfer.
    g_historyMode = 0;
    for (int& flag : g_writeBlockFlags) flag = 0;

    // Sockets.
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    g_cipherKey = NO_CIPHER_KEY;
    g_allowedPeer.clear();

    // Clock: the local clock follows the system clock (no fixed time).
    ResetLocalClock();

    // Page data: no show function installed in place of the console.
    SetPageShowFunction(nullptr);

    // Application: the working folder and the phone-book file dialog's
    // choices.
    g_workingFolder.clear();
    g_fileDialogMode = FILE_DIALOG_READ;
    g_phoneBookFileKind = 0;
    g_chosenFileFolder.clear();
}
