// The phone-book menu and the call-history menu: one layout of four push
// buttons (the server button, "戻る", read and save), each menu with its own
// labels and logic (app/menu_forms.h).
//
// Opened from the main dialog as a plain modal dialog that it owns:
//
//     CPhoneBookMenuDialog menu(mainDialog);   // or CCallHistoryMenuDialog
//     menu.DoModal();
//
// The phone-book menu owns the file dialog that it opens.
//
// A new menu, and so a new server, for every opening. Every way out (the
// "戻る" button, Esc, the close box, done) runs the menu's close once; the
// dialog goes only after it.
#pragma once

#include <memory>

#include "app/menu_dialogs.h"
#include "app/menu_forms.h"
#include "app/widgets/dialog_frame.h"

class QCloseEvent;

class MenuDialog : public FramedDialog {
public:
    void done(int result) override;
    // True from the start of the close until the dialog has gone.
    bool Closing() const { return m_closing; }

protected:
    struct Button {
        const char* label;  // Shift_JIS
        std::function<void()> clicked;
    };
    // The buttons, in their tab order: the server button, "戻る", read and
    // save.
    MenuDialog(QWidget* parent, const Button& server, const Button& read, const Button& save);

    // The menu's own close; run once, with every button disabled.
    virtual void CloseMenu() = 0;

    // Hands the reports of a browser that did not start, posted to the
    // menu's window, to the form.
    void HandleBrowserReports(MenuServerForm& form);

    // Every button enabled or disabled; while any is disabled, "戻る", Esc
    // and the close box do nothing.
    void EnableButtons(bool enabled);

    DialogOutcome OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_closing = false;
    bool m_closeBlocked = false;
};

class CPhoneBookMenuDialog : public MenuDialog {
public:
    // A server for tests; by default the web editor's.
    explicit CPhoneBookMenuDialog(QWidget* parent = nullptr,
                                  std::unique_ptr<IEditorServer> server = MakeEditorServer());

    PhoneBookMenuForm& Form() { return m_form; }

protected:
    void CloseMenu() override { m_form.OnCancel(); }

private:
    PhoneBookMenuForm m_form;
};

class CCallHistoryMenuDialog : public MenuDialog {
public:
    explicit CCallHistoryMenuDialog(QWidget* parent = nullptr,
                                    std::unique_ptr<IEditorServer> server = MakeEditorServer());

    CallHistoryMenuForm& Form() { return m_form; }

protected:
    void CloseMenu() override { m_form.OnCancel(); }

private:
    CallHistoryMenuForm m_form;
};

// The menus as the main dialog opens them: each one a new dialog, run
// modally until it closes, owned by the dialog in front (the main dialog).
class QtMenuDialogs : public IMenuDialogs {
public:
    void RunPhoneBookMenu() override;
    void RunCallHistoryMenu() override;
};
