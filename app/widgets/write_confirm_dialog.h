// The write-confirm dialog: which blocks of the phone book a write sends.
#pragma once

#include "app/widgets/dialog_frame.h"
#include "app/write_confirm_form.h"

class CWriteConfirmDialog : public FramedDialog {
public:
    explicit CWriteConfirmDialog(QWidget* parent = nullptr);

protected:
    DialogOutcome OnOK() override { return m_form.OnOK(); }

private:
    WriteConfirmForm m_form;
};
