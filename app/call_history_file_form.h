// The call-history menu's file operations: saving the call-history store to
// a CSV file and loading such a file back into it.
//
// The import reads the file (at most its first CALL_HISTORY_CSV_READ_LIMIT
// bytes) before it empties the store, so that a file that cannot be read,
// that holds no call-history row, or that is a phone-book data file (whose
// numbered rows it would take as calls), leaves the history as it was; the
// export writes under a unique name beside the chosen file (beside the file
// that a chosen link leads to) and puts it in place only when the whole file
// was written. The store and the user header fields are touched only under
// ImageLock, never held across a dialog or a message box.
#pragma once

#include "app/busy_state.h"
#include "platform/window_registry.h"

// Buttons of the call-history menu that the busy state disables (and
// IDCANCEL).
constexpr int IDC_HISTORY_IMPORT = 1294;
constexpr int IDC_HISTORY_EXPORT = 1295;
constexpr int IDC_HISTORY_SHOW = 1077;

class CallHistoryFileForm {
public:
    // The window that owns the form's message boxes.
    void SetOwner(WindowHandle owner) { m_owner = owner; }
    BusyState& Busy() { return m_busy; }

    // The buttons' operations; each answers the control that gets the focus.
    int ImportCallHistoryCsv();
    int ExportCallHistoryCsv();

private:
    WindowHandle m_owner = NO_WINDOW;
    BusyState m_busy;
};
