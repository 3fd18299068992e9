/*
 * Lays out the main window and serves as the view of its form: clicks go to the form by control
 * id, and the view methods enable, focus, relabel or close things for it. Nested dialogs run
 * modally and hand back their result code, while the progress dialogs live in one owned slot per
 * kind. The first show starts the form, and a single flag decides whether a close request reaches
 * it.
 */
#include "app/widgets/main_dialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>

#include "app/progress_state.h"
#include "app/texts.h"
#include "app/widgets/host_address_dialog.h"
#include "app/widgets/password_dialog.h"
#include "app/widgets/write_confirm_dialog.h"
#include "platform/qt/qt_text.h"

namespace {

// The size of the dialog, in dialog units.
constexpr int MAIN_WIDTH = 203;
constexpr int MAIN_HEIGHT = 271;

}  // namespace

// m_form takes a reference to the dialog before the controls exist and before the members declared
// after it are initialised. Work that touches them has to wait for OnInitDialog, which showEvent
// calls.
CMainDialog::CMainDialog(QWidget* parent)
    : FramedDialog(parent, APP_MAIN_CAPTION, MAIN_WIDTH, MAIN_HEIGHT), m_form(*this) {
    // This replaces the whole set of window flags, so a button not named here, such as maximise,
    // is not asked for.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    const DialogUnits& u = Units();

    PlaceControl(new QGroupBox(FromCp932(APP_MAIN_PHONE_BOOK_GROUP), this), u, 0, 7, 5, 189, 150);
    AddButton(IDC_READ_PHONE_BOOK, APP_MAIN_READ_BUTTON, 19, 19, 165, 18);
    AddButton(IDC_WRITE_PHONE_BOOK, APP_MAIN_WRITE_BUTTON, 19, 41, 165, 18);
    AddButton(IDC_EDIT_PHONE_BOOK, APP_MAIN_EDIT_BUTTON, 19, 63, 165, 18);
    PlaceControl(WrappedLabel(this, APP_MAIN_NOTICE), u, 0, 15, 86, 173, 66);
    AddHiddenRadios();

    PlaceControl(new QGroupBox(FromCp932(APP_MAIN_HISTORY_GROUP), this), u, 0, 7, 160, 189, 62);
    AddButton(IDC_READ_HISTORY, APP_MAIN_HISTORY_READ_BUTTON, 19, 173, 165, 18);
    AddButton(IDC_HISTORY_MENU, APP_MAIN_HISTORY_MENU_BUTTON, 19, 195, 165, 22);

    AddButton(IDC_EXIT, APP_MAIN_EXIT_BUTTON, 144, 227, 50, 15);
    PlaceControl(new QLabel(FromCp932(APP_MAIN_VERSION_LABEL), this), u, IDC_VERSION_TEXT, 9, 247, 185, 9);
    PlaceControl(new QLabel(FromCp932(APP_MAIN_UNIT_VERSIONS_LABEL), this), u, IDC_UNIT_VERSIONS_TEXT, 9, 258, 185, 9);
}

// Members go before the QWidget base, so the slots destroy the progress dialogs, and thereby take
// them off the child list, before Qt deletes the remaining children.
CMainDialog::~CMainDialog() = default;

void CMainDialog::AddButton(int id, const char* text, int x, int y, int width, int height) {
    auto* button = PlaceControl(new QPushButton(FromCp932(text), this), Units(), id, x, y, width, height);
    // Enter clicks the button that has the focus, never a default button.
    button->setAutoDefault(true);
    button->setDefault(false);
    // The id is captured by value because the parameter is gone by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, id] { m_form.OnClick(id); });
}

void CMainDialog::AddHiddenRadios() {
    // The duplicate-check and memory choices are not offered: shrunk behind
    // the edit button and hidden, their groups keep their start values.
    struct Radio {
        int id;
        const char* text;
    };
    const Radio groups[2][2] = {
        {{IDC_DUPLICATE_CHECK_OFF, APP_MAIN_DUPLICATE_OFF}, {IDC_DUPLICATE_CHECK_ON, APP_MAIN_DUPLICATE_ON}},
        {{IDC_MEMORY_600, APP_MAIN_MEMORY_600}, {IDC_MEMORY_990, APP_MAIN_MEMORY_990}},
    };
    const char* groupTexts[2] = {APP_MAIN_DUPLICATE_GROUP, APP_MAIN_MEMORY_GROUP};
    for (int g = 0; g < 2; ++g) {
        // The box covers 60 to 68 across and 66 to 74 down, which lies inside the edit button's 19
        // to 184 and 63 to 81.
        auto* box = PlaceControl(new QGroupBox(FromCp932(groupTexts[g]), this), Units(), 0, 60, 66, 8, 8);
        box->hide();
        box->lower();
        for (const Radio& radio : groups[g]) {
            // The radios are children of their box: they are hidden with it, and Qt makes them
            // exclusive within it, so checking a memory choice leaves the duplicate choice alone.
            auto* button = PlaceControl(new QRadioButton(FromCp932(radio.text), box), Units(), radio.id, 0, 0, 8, 8);
            int id = radio.id;
            connect(button, &QRadioButton::clicked, this, [this, id] { m_form.OnClick(id); });
        }
    }
}

void CMainDialog::showEvent(QShowEvent* event) {
    FramedDialog::showEvent(event);
    // A window can be shown many times, but the form starts once. The flag is set before the call,
    // so a show event raised during the start does not start it again.
    if (m_initialised) return;
    m_initialised = true;
    m_form.OnInitDialog();
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    // The window never closes by Qt's own handling. The form gets the request, and the dialog ends
    // through EndDialog; while the close item is disabled the request is dropped.
    event->ignore();
    if (m_closeItemEnabled) m_form.RequestExit(IDCANCEL);
}

// QDialog turns Esc into reject, which would end the dialog at once. The base version is therefore
// not called, and Esc takes the same path as the close box.
void CMainDialog::reject() {
    if (m_closeItemEnabled) m_form.RequestExit(IDCANCEL);
}

int CMainDialog::RunHostDialog(CUnitLink& link, int port) {
    CHostAddressDialog dialog(link, port, this);
    return dialog.DoModal();
}

int CMainDialog::RunPasswordDialog(std::string& password) {
    CPasswordDialog dialog(this);
    int result = dialog.DoModal();
    // The caller's string is written only after OK; with any other result it keeps its old
    // content.
    if (result == IDOK) password = dialog.TakePassword();
    return result;
}

int CMainDialog::RunWriteConfirmDialog() {
    CWriteConfirmDialog dialog(this);
    return dialog.DoModal();
}

// Returns a reference, so that callers can fill or empty the slot itself. A kind other than
// Transfer gets the file-build slot.
std::unique_ptr<ProgressDialog>& CMainDialog::ProgressSlot(ProgressKind kind) {
    return kind == ProgressKind::Transfer ? m_transferProgress : m_fileBuildProgress;
}

ProgressDialog* CMainDialog::Progress(ProgressKind kind) const {
    return (kind == ProgressKind::Transfer ? m_transferProgress : m_fileBuildProgress).get();
}

void CMainDialog::OpenProgress(ProgressKind kind, int mode) {
    std::unique_ptr<ProgressDialog>& slot = ProgressSlot(kind);
    // The new dialog is complete before the assignment destroys one still in the slot. It comes
    // back hidden, so it has to be shown here.
    slot = CreateProgressDialog(kind, mode, this);
    slot->show();
}

void CMainDialog::SendTransferPosition(int position) {
    // Goes straight into the dialog's state without its queue. With no transfer dialog open the
    // position is dropped.
    if (m_transferProgress) m_transferProgress->SendMessage(WM_PROGRESS_POS, static_cast<uintptr_t>(position));
}

void CMainDialog::HideProgress(ProgressKind kind) {
    // The dialog stays in its slot and Progress still returns it; CloseProgress is what destroys
    // it.
    if (ProgressDialog* dialog = Progress(kind)) dialog->hide();
}

void CMainDialog::CloseProgress(ProgressKind kind) {
    std::unique_ptr<ProgressDialog>& slot = ProgressSlot(kind);
    if (!slot) return;
    slot->hide();
    slot.reset();
}

void CMainDialog::EnableControl(int id, bool enabled) {
    if (QWidget* control = FindControl<QWidget>(this, id)) control->setEnabled(enabled);
}

void CMainDialog::EnableCloseItem(bool enabled) { m_closeItemEnabled = enabled; }

void CMainDialog::EnableDialog(bool enabled) {
    setEnabled(enabled);
    // Disabling the dialog disables the windows it owns too; the progress
    // dialogs stay enabled, so that they are drawn as the live windows they
    // are.
    for (ProgressDialog* progress : {m_transferProgress.get(), m_fileBuildProgress.get()}) {
        if (progress) progress->setEnabled(true);
    }
}

void CMainDialog::FocusControl(int id) {
    if (QWidget* control = FindControl<QWidget>(this, id)) control->setFocus();
}

void CMainDialog::SetControlText(int id, const std::string& text) {
    if (auto* label = FindControl<QLabel>(this, id)) label->setText(FromCp932(text));
}

void CMainDialog::CheckRadio(int id) {
    // Checking from code does not emit clicked, so the form's OnClick is not called back for a
    // choice set here.
    if (auto* radio = FindControl<QRadioButton>(this, id)) radio->setChecked(true);
}

void CMainDialog::ShowNormal() { showNormal(); }

void CMainDialog::EndDialog(int result) { done(result); }
