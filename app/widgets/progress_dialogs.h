// The two modeless progress dialogs. The owner creates them, as windows of
// its own that stand in front of it and are raised with it; the working
// code finds them by caption and posts them the progress messages, which
// they take off their queue on the user-interface thread. The user cannot
// close them: no close box, and Enter and Esc are swallowed.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "app/progress_state.h"
#include "platform/qt/qt_window.h"

class QLineEdit;
class QProgressBar;
class QKeyEvent;
class QCloseEvent;

class ProgressDialog : public QDialog {
public:
    ~ProgressDialog() override;

    // Builds the window's contents and registers it under its caption:
    // from then on posted messages reach it.
    void CreateModeless();

    // A message sent by the owner: handled at once, in order with nothing.
    void SendMessage(uint32_t message, uintptr_t wParam) { m_state.Handle(message, wParam); }

    void UpDatePrg(int position) { m_state.UpDatePrg(position); }
    void UpDateByStep(int count) { m_state.UpDateByStep(count); }

    // NO_WINDOW before CreateModeless.
    WindowHandle Handle() const;
    const ProgressState& State() const { return m_state; }

protected:
    ProgressDialog(ProgressKind kind, int width, int height, QWidget* parent);
    // Adds the controls of the dialog (after the common ones).
    virtual void AddControls() {}
    // The dialog's start; the common part puts the bar to 0 and the number
    // to "0" and takes the focus to the bar.
    virtual void OnInitDialog();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

    ProgressKind m_kind;
    ProgressState m_state;
    QLineEdit* m_number = nullptr;
    QProgressBar* m_bar = nullptr;
    std::unique_ptr<QtWindowBinding> m_binding;

private:
    int m_width;
    int m_height;
};

// Shown while the unit link talks to the main unit.
class CTransferProgressDialog : public ProgressDialog {
public:
    explicit CTransferProgressDialog(QWidget* parent = nullptr);
    // PROGRESS_MODE_READ, _WRITE or _HISTORY; before CreateModeless.
    void SetMode(int mode) { m_mode = mode; }

protected:
    void AddControls() override;
    void OnInitDialog() override;

private:
    int m_mode = 0;
    QLineEdit* m_text = nullptr;
};

// Shown while the phone-book write builds its files.
class CFileBuildProgressDialog : public ProgressDialog {
public:
    explicit CFileBuildProgressDialog(QWidget* parent = nullptr);

protected:
    void AddControls() override;
};

// The progress dialog of the kind (the transfer dialog with its mode, set
// before its window is created), a window of the parent's (none: a window of
// its own), its window created; not shown yet.
std::unique_ptr<ProgressDialog> CreateProgressDialog(ProgressKind kind, int mode, QWidget* parent = nullptr);
