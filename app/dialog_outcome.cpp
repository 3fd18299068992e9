/*
 * Boxes an outcome's message, leaving its result and focus to the caller.
 */
#include "app/dialog_outcome.h"

#include "platform/message_box.h"

void ShowOutcomeMessage(WindowHandle owner, const DialogOutcome& outcome) {
    if (outcome.message.empty()) return;
    ShowMessageBox(owner, outcome.message, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
}
