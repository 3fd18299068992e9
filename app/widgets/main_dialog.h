// The main dialog: the tool's only top-level window. Its buttons read and
// write the phone book, open the editor and the call-history menus, read the
// call history and end the program; the logic is MainDialogForm's.
#pragma once

#include <memory>
#include <string>

#include "app/main_dialog_form.h"
#include "app/widgets/dialog_frame.h"
#include "app/widgets/progress_dialogs.h"

class QCloseEvent;
class QShowEvent;

class CMainDialog : public FramedDialog, public IMainDialogView {
public:
    explicit CMainDialog(QWidget* parent = nullptr);
    ~CMainDialog() override;

    MainDialogForm& Form() { return m_form; }

    // True while the Close item of the system menu is enabled: the close
    // box ends the dialog only then.
    bool CloseItemEnabled() const { return m_closeItemEnabled; }
    // The open progress dialog of a kind, or nullptr.
    ProgressDialog* Progress(ProgressKind kind) const;

    // ---- IMainDialogView ----
    WindowHandle Handle() const override { return FramedDialog::Handle(); }
    int RunHostDialog(CUnitLink& link, int port) override;
    int RunPasswordDialog(std::string& password) override;
    int RunWriteConfirmDialog() override;
    void OpenProgress(ProgressKind kind, int mode) override;
    void SendTransferPosition(int position) override;
    void HideProgress(ProgressKind kind) override;
    void CloseProgress(ProgressKind kind) override;
    void EnableControl(int id, bool enabled) override;
    void EnableCloseItem(bool enabled) override;
    void EnableDialog(bool enabled) override;
    void FocusControl(int id) override;
    void SetControlText(int id, const std::string& text) override;
    void CheckRadio(int id) override;
    void ShowNormal() override;
    void EndDialog(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc: the exit question, unless an operation runs.
    void reject() override;

private:
    void AddButton(int id, const char* text, int x, int y, int width, int height);
    void AddHiddenRadios();
    std::unique_ptr<ProgressDialog>& ProgressSlot(ProgressKind kind);

    MainDialogForm m_form;
    bool m_initialised = false;
    bool m_closeItemEnabled = true;
    std::unique_ptr<ProgressDialog> m_transferProgress;
    std::unique_ptr<ProgressDialog> m_fileBuildProgress;
};
