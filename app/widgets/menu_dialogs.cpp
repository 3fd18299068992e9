/*
 * Runs two four-button menus on one base that does the layout, blocks the close during work and
 * makes the shutdown run once. Each derived menu supplies labels and click actions that lead into
 * its own form. Cancelling first passes the block check; then done disables the buttons and lets
 * the form close before the dialog itself ends.
 */
#include "app/widgets/menu_dialogs.h"

#include <QCloseEvent>
#include <QPushButton>

#include "app/texts.h"
#include "app/widgets/phone_book_file_dialog.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"

namespace {

// EnableButtons walks this list, so a button left out of it would stay clickable during work and
// during the close.
constexpr int kButtons[] = {IDC_MENU_SERVER, IDCANCEL, IDC_MENU_READ, IDC_MENU_SAVE};

// Moves the focus to the control that the logic named.
void FocusControl(QWidget* dialog, int id) {
    if (QWidget* control = FindControl<QWidget>(dialog, id)) control->setFocus();
}

}  // namespace

MenuDialog::MenuDialog(QWidget* parent, const Button& server, const Button& read, const Button& save)
    : FramedDialog(parent, APP_MENU_CAPTION, 191, 171) {
    const DialogUnits& u = Units();
    auto addButton = [&](int id, const Button& button, int y) {
        auto* push = PlaceControl(new QPushButton(FromCp932(button.label), this), u, id, 37, y, 115, 25);
        // The connection keeps its own copy of the function, so the temporary Button values of the
        // derived constructors need not outlive the construction.
        connect(push, &QPushButton::clicked, this, button.clicked);
    };
    // The order of creation gives the tab order, not the place on screen: from the top, at 15, 60,
    // 105 and 144, stand read, save, server and back.
    addButton(IDC_MENU_SERVER, server, 105);
    AddCancelButton(APP_MENU_BACK_BUTTON, 115, 144, 60, 20);
    addButton(IDC_MENU_READ, read, 15);
    addButton(IDC_MENU_SAVE, save, 60);
}

void MenuDialog::HandleBrowserReports(MenuServerForm& form) {
    HandlePostedMessages([&form](const WindowMessage& message) {
        if (message.message == WM_BROWSER_LAUNCH_FAILED) form.OnBrowserLaunchFailed(message.wParam);
    });
}

void MenuDialog::EnableButtons(bool enabled) {
    for (int id : kButtons) {
        if (QWidget* control = FindControl<QWidget>(this, id)) control->setEnabled(enabled);
    }
    m_closeBlocked = !enabled;
}

DialogOutcome MenuDialog::OnCancel() {
    if (m_closeBlocked) return DialogOutcome::Stay({}, 0);
    return DialogOutcome::Close(IDCANCEL);
}

void MenuDialog::done(int result) {
    if (m_closing) return;
    // Set before CloseMenu runs, so a second done arriving meanwhile returns at once and the form
    // is not closed twice.
    m_closing = true;
    // This also sets m_closeBlocked, so OnCancel answers Stay while CloseMenu is at work.
    EnableButtons(false);
    CloseMenu();
    FramedDialog::done(result);
}

void MenuDialog::closeEvent(QCloseEvent* event) {
    if (m_closeBlocked || m_closing) {
        event->ignore();
        return;
    }
    FramedDialog::closeEvent(event);
}

// The base is built before m_form, so the lambdas are made while the form does not exist yet. They
// may use it only when clicked, not during the base constructor.
CPhoneBookMenuDialog::CPhoneBookMenuDialog(QWidget* parent, std::unique_ptr<IEditorServer> server)
    : MenuDialog(parent, {APP_MENU_EDIT_BUTTON, [this] { m_form.StartEditingServer(); }},
                 {APP_MENU_READ_FILE_BUTTON, [this] { m_form.ReadFileData(); }},
                 {APP_MENU_SAVE_FILE_BUTTON, [this] { m_form.SaveFileData(); }}),
      m_form(std::move(server)) {
    m_form.SetOwner(Handle());
    HandleBrowserReports(m_form);
    m_form.SetFileDialogRunner([this] {
        CPhoneBookFileDialog dialog(this);
        dialog.DoModal();
    });
    // The form returns the id of the control to focus. It starts last, when its owner and file
    // dialog runner are set.
    FocusControl(this, m_form.OnInitDialog());
}

CCallHistoryMenuDialog::CCallHistoryMenuDialog(QWidget* parent, std::unique_ptr<IEditorServer> server)
    : MenuDialog(parent, {APP_MENU_HISTORY_SHOW_BUTTON, [this] { m_form.StartHistoryServer(); }},
                 {APP_MENU_HISTORY_READ_BUTTON, [this] { FocusControl(this, m_form.ImportCallHistoryCsv()); }},
                 {APP_MENU_HISTORY_SAVE_BUTTON, [this] { FocusControl(this, m_form.ExportCallHistoryCsv()); }}),
      m_form(std::move(server)) {
    m_form.SetOwner(Handle());
    HandleBrowserReports(m_form);
    // Busy maps to disabled: true calls EnableButtons(false), which blocks the close as well.
    m_form.Files().Busy().SetView([this](bool busy) { EnableButtons(!busy); });
}

void QtMenuDialogs::RunPhoneBookMenu() {
    CPhoneBookMenuDialog menu(DialogOwner());
    menu.DoModal();
}

void QtMenuDialogs::RunCallHistoryMenu() {
    CCallHistoryMenuDialog menu(DialogOwner());
    menu.DoModal();
}
