// The error dialog of a thread that has no window to own a message box: a
// text, centred under the caption of every failure message, with OK.
#pragma once

#include <string>

#include "app/message_form.h"
#include "app/widgets/dialog_frame.h"

class QLabel;
class QtMessageBox;

class CMessageDialog : public FramedDialog {
public:
    explicit CMessageDialog(QWidget* parent = nullptr);

    // Shift_JIS; shown when the dialog runs.
    void SetMessageText(const std::string& text);

private:
    MessageForm m_form;
    QLabel* m_text;
};

// Makes CMessageDialog what ShowMessageDialog shows through the box, owned by
// the dialog in front (DialogOwner).
void UseMessageDialog(QtMessageBox& box);
