/*
 * Translates between check-box ids and entries of g_writeBlockFlags, and changes and judges the
 * choice through those flags. The form has no fields of its own, so a toggle acts on the shared
 * array at once. OnOK closes only when some entry is exactly 1.
 */
#include "app/write_confirm_form.h"

#include <cstdio>

#include "app/texts.h"
#include "platform/message_box.h"

int WriteBlockOfControl(int controlId) {
    // With 20 blocks, id 2585 gives entry 19, while 2586 to 2589 fall between the two ranges and
    // give -1.
    if (controlId >= IDC_WRITE_FIRST_BLOCK && controlId < IDC_WRITE_FIRST_BLOCK + WRITE_SPEED_DIAL_BLOCKS) {
        return controlId - IDC_WRITE_FIRST_BLOCK;
    }
    return controlId == IDC_WRITE_EXTENSIONS ? WRITE_EXTENSION_ENTRY : -1;
}

int ControlOfWriteBlock(int entry) {
    return entry == WRITE_EXTENSION_ENTRY ? IDC_WRITE_EXTENSIONS : IDC_WRITE_FIRST_BLOCK + entry;
}

std::string WriteBlockLabel(int entry) {
    char label[48];
    std::snprintf(label, sizeof label, "%04d%s%04d", entry * WRITE_BLOCK_SIZE, APP_WRITE_BLOCK_TILDE,
                  entry * WRITE_BLOCK_SIZE + WRITE_BLOCK_SIZE - 1);
    return label;
}

void WriteConfirmForm::OnClick(int controlId) {
    int entry = WriteBlockOfControl(controlId);
    if (entry >= 0) ToggleWriteBlock(entry);
}

void WriteConfirmForm::ToggleWriteBlock(int entry) {
    if (entry < 0 || entry >= WRITE_BLOCK_COUNT) return;
    // Any non-zero value goes to 0, so an entry holding 2 needs two toggles to count as selected.
    g_writeBlockFlags[entry] = g_writeBlockFlags[entry] == 0 ? 1 : 0;
}

DialogOutcome WriteConfirmForm::OnOK() const {
    for (int entry = 0; entry < WRITE_BLOCK_COUNT; ++entry) {
        if (IsSelected(entry)) return DialogOutcome::Close(IDOK);
    }
    return DialogOutcome::Stay(APP_WRITE_NOTHING_TICKED, 0);
}

DialogOutcome WriteConfirmForm::OnCancel() const { return DialogOutcome::Close(IDCANCEL); }

bool WriteConfirmForm::IsSelected(int entry) {
    return entry >= 0 && entry < WRITE_BLOCK_COUNT && g_writeBlockFlags[entry] == 1;
}
