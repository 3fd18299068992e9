// A main dialog view for the tests of the main dialog's logic and of the
// application object.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/main_dialog_form.h"
#include "app/progress_state.h"
#include "link/progress_messages.h"
#include "link/unit_link.h"
#include "platform/message_box.h"
#include "platform/window_registry.h"

// The main dialog as the form sees it: every call recorded, the input
// dialogs answered by scripts, the transfer progress dialog a window under
// its caption whose bar follows the messages it gets.
class RecordingView : public IMainDialogView {
public:
    WindowHandle Handle() const override { return m_window.Handle(); }

    // The script stands for the dialog: it sets up the link itself, and its return value is the
    // button the form sees.
    int RunHostDialog(CUnitLink& link, int port) override {
        log.push_back("host");
        return host(link, port);
    }
    int RunPasswordDialog(std::string& typed) override {
        log.push_back("password");
        return password(typed);
    }
    int RunWriteConfirmDialog() override {
        log.push_back("write confirm");
        return writeConfirm();
    }
    // Opens a window under the kind's caption, replacing an earlier one of that kind. A transfer
    // also gets a fresh bar, whose positions are collected in `bars`.
    void OpenProgress(ProgressKind kind, int mode) override {
        log.push_back(kind == ProgressKind::Transfer ? "open transfer " + std::to_string(mode) : "open file build");
        m_progress[int(kind)] = std::make_unique<ScopedWindow>(ProgressCaption(kind));
        if (kind == ProgressKind::Transfer) {
            m_bar = std::make_unique<ProgressState>(kind);
            // The callback keeps `this`; the bar is a member declared after `bars`, so it is
            // destroyed first.
            m_bar->SetView([this](int bar, const std::string&) { bars.push_back(bar); });
        }
    }
    void SendTransferPosition(int position) override {
        // Position 0 marks the start of the link, the moment at which the busy state is captured.
        // A button that was never switched counts as enabled, so each one must have been disabled
        // explicitly.
        if (position == 0) {
            busyAtStart =
                !closeItem && std::none_of(std::begin(MAIN_OPERATION_BUTTONS), std::end(MAIN_OPERATION_BUTTONS),
                                           [this](int id) { return enabled.count(id) == 0 || enabled[id]; });
        }
        // Messages already queued are handled before the new position, which keeps `bars` in the
        // order of sending.
        DrainTransfer();
        if (m_bar) m_bar->Handle(WM_PROGRESS_POS, uintptr_t(position));
    }
    void HideProgress(ProgressKind kind) override { log.push_back(std::string("hide ") + KindName(kind)); }
    void CloseProgress(ProgressKind kind) override {
        // Drained while the window still exists, since the queue is reached through its handle;
        // after the reset DrainTransfer does nothing.
        if (kind == ProgressKind::Transfer) DrainTransfer();
        m_progress[int(kind)].reset();
        log.push_back(std::string("close ") + KindName(kind));
    }
    // Keeps the last state of each control and logs nothing, so tests of `log` do not depend on
    // control updates.
    void EnableControl(int id, bool on) override { enabled[id] = on; }
    void EnableCloseItem(bool on) override { closeItem = on; }
    void EnableDialog(bool on) override { log.push_back(on ? "enable dialog" : "disable dialog"); }
    void FocusControl(int id) override { focus = id; }
    void SetControlText(int id, const std::string& text) override { texts[id] = text; }
    void CheckRadio(int id) override { checked.insert(id); }
    void ShowNormal() override { ++shownNormal; }
    void EndDialog(int result) override { ended = result; }

    // An id that was never switched counts as enabled, as in SendTransferPosition.
    bool AllButtonsEnabled() const {
        return std::all_of(std::begin(MAIN_OPERATION_BUTTONS), std::end(MAIN_OPERATION_BUTTONS),
                           [this](int id) { return enabled.count(id) == 0 || enabled.at(id); });
    }

    // By default the host dialog is confirmed with the loopback address and the port the form
    // passed.
    std::function<int(CUnitLink&, int)> host = [](CUnitLink& link, int port) {
        link.SetHost("127.0.0.1", port);
        return IDOK;
    };
    std::function<int(std::string&)> password = [](std::string& typed) {
        typed = "1234";
        return IDOK;
    };
    // Cancels by default: a test that wants a write to go ahead must replace this script.
    std::function<int()> writeConfirm = [] { return IDCANCEL; };

    // Dialogs and progress windows in the order of the calls; control states are kept in the
    // members below instead.
    std::vector<std::string> log;
    std::vector<int> bars;
    std::map<int, bool> enabled;
    bool closeItem = true;
    // The buttons and the Close item were disabled when the link started.
    bool busyAtStart = false;
    int focus = 0;
    std::map<int, std::string> texts;
    std::set<int> checked;
    int shownNormal = 0;
    int ended = 0;

private:
    static const char* KindName(ProgressKind kind) {
        return kind == ProgressKind::Transfer ? "transfer" : "file build";
    }
    // Works only while ProgressKind::Transfer has the value 0, because OpenProgress stores the
    // window under the kind's value.
    void DrainTransfer() {
        if (m_bar && m_progress[0]) m_bar->DrainQueue(m_progress[0]->Handle());
    }

    ScopedWindow m_window{"main dialog"};
    std::unique_ptr<ScopedWindow> m_progress[2];
    std::unique_ptr<ProgressState> m_bar;
};
