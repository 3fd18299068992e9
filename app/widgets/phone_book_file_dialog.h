// The phone-book file dialog: one button for the speed-dial list, one for
// the extension phone book, each reading or saving a file as the menu
// opened the dialog (g_fileDialogMode). While a read or save runs its
// buttons are disabled and it cannot be closed.
#pragma once

#include "app/phone_book_file_form.h"
#include "app/widgets/dialog_frame.h"

class QCloseEvent;

class CPhoneBookFileDialog : public FramedDialog {
public:
    explicit CPhoneBookFileDialog(QWidget* parent = nullptr);

    const PhoneBookFileForm& Form() const { return m_form; }
    // True while the Close item is grayed: Cancel, Esc and the close box do
    // nothing.
    bool CloseBlocked() const { return m_closeBlocked; }

protected:
    DialogOutcome OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Run(int (PhoneBookFileForm::*select)());
    void ShowBusy(bool busy);

    PhoneBookFileForm m_form;
    bool m_closeBlocked = false;
};
