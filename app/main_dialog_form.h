// The main dialog's logic: its buttons, the exit question, the speed-dial
// memory choice, and the three transfers with the main unit (phone-book
// read and write, call-history read) with their common frame.
//
// The form drives the dialog through IMainDialogView, which the widget
// implements and tests fake. Everything runs on the user-interface thread;
// the transfers block in the unit link, which pumps messages meanwhile.
#pragma once

#include <string>

#include "app/progress_state.h"
#include "platform/window_registry.h"

class CUnitLink;

// Controls of the main dialog.
constexpr int IDC_READ_PHONE_BOOK = 1134;
constexpr int IDC_WRITE_PHONE_BOOK = 1135;
constexpr int IDC_EDIT_PHONE_BOOK = 1010;
constexpr int IDC_READ_HISTORY = 1136;
constexpr int IDC_HISTORY_MENU = 1137;
constexpr int IDC_EXIT = 1133;
constexpr int IDC_VERSION_TEXT = 2503;
constexpr int IDC_UNIT_VERSIONS_TEXT = 2504;
constexpr int IDC_DUPLICATE_CHECK_OFF = 2564;
constexpr int IDC_DUPLICATE_CHECK_ON = 2565;
constexpr int IDC_MEMORY_600 = 2569;
constexpr int IDC_MEMORY_990 = 2570;

// The six operation buttons, in the order the busy state disables them.
constexpr int MAIN_OPERATION_BUTTONS[] = {IDC_READ_PHONE_BOOK, IDC_WRITE_PHONE_BOOK, IDC_EDIT_PHONE_BOOK,
                                          IDC_READ_HISTORY,    IDC_HISTORY_MENU,     IDC_EXIT};

// Values of the memory choice.
constexpr int MEMORY_CHOICE_600 = 1;
constexpr int MEMORY_CHOICE_990 = 2;

// The program's version, shown after the version label.
constexpr char APP_VERSION[] = "5.2.0.1";

// The passes of the message pump once the busy state is entered.
constexpr int BUSY_PUMP_PASSES = 10;

// What the form needs of the dialog that shows it.
class IMainDialogView {
public:
    virtual ~IMainDialogView() = default;

    // The window that owns the dialog's message boxes and the unit link's.
    virtual WindowHandle Handle() const = 0;

    // The input dialogs, each run modally in front of the dialog; IDOK
    // confirms.
    // The host dialog hands the host and the port to the link on OK; the
    // password dialog gives the four digits.
    virtual int RunHostDialog(CUnitLink& link, int port) = 0;
    virtual int RunPasswordDialog(std::string& password) = 0;
    virtual int RunWriteConfirmDialog() = 0;

    // A progress dialog of the kind (the transfer dialog with its mode),
    // created and shown; it is found by its caption from then on.
    virtual void OpenProgress(ProgressKind kind, int mode) = 0;
    // WM_PROGRESS_POS sent straight to the transfer dialog.
    virtual void SendTransferPosition(int position) = 0;
    virtual void HideProgress(ProgressKind kind) = 0;
    // Hides it, destroys its window and deletes it.
    virtual void CloseProgress(ProgressKind kind) = 0;

    virtual void EnableControl(int id, bool enabled) = 0;
    // The Close item of the system menu (and so the close box).
    virtual void EnableCloseItem(bool enabled) = 0;
    // The whole dialog.
    virtual void EnableDialog(bool enabled) = 0;
    virtual void FocusControl(int id) = 0;
    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void CheckRadio(int id) = 0;
    // Shows the dialog in its normal state (restored when minimised).
    virtual void ShowNormal() = 0;
    // Ends the modal dialog with the result.
    virtual void EndDialog(int result) = 0;
};

class MainDialogForm {
public:
    // The memory choice starts from the image byte g_speedDialMemoryMode.
    explicit MainDialogForm(IMainDialogView& view);

    // The main unit's port and the port the link listens on: UNIT_LINK_PORT
    // in the product, which offers no way to change them.
    void SetLinkPorts(int unitPort, int listenPort);

    // The version lines, the unit link (created once for the whole run,
    // with the dialog's window) and the radios.
    void OnInitDialog();

    // A click on a button of the dialog; other controls do nothing.
    void OnClick(int id);

    // The exit question, asked by the exit button, Esc and the close box:
    // unless the answer is No the dialog ends with `result`. True when it
    // ended.
    bool RequestExit(int result);

    void OpenPhoneBookEditor();
    void OpenCallHistoryMenu();
    void ReadPhoneBookFromUnit();
    void WritePhoneBookToUnit();
    void ReadCallHistoryFromUnit();

    int MemoryChoice() const { return m_memoryChoice; }

    static std::string VersionText();
    static std::string UnitVersionsText();

private:
    void SelectDuplicateCheckOn();
    void SelectDuplicateCheckOff();
    void SelectMemory600();
    void SelectMemory990();
    void ConfirmExit();
    // The host and the password dialogs; false when either was cancelled.
    bool AskHostAndPassword(std::string& password);
    // OK/Cancel question with the question icon; true for OK.
    bool Confirm(const char* text, const char* caption) const;
    void Tell(const char* text, const char* caption, uint32_t icon) const;
    // Stores the memory choice into the image byte when they differ.
    void ApplyMemoryChoice();
    void EnterBusyState();
    void LeaveBusyState(int focus);
    // The frame of a read up to the link's transfer: the input dialogs, the
    // question, the memory choice, the progress dialog of the mode and the
    // busy state. True when the transfer succeeded; every other way out has
    // been taken.
    bool RunRead(const char* question, const char* caption, int mode, int button, int (CUnitLink::*transfer)());
    // A successful transfer's end: the bar at 100, the progress dialog
    // closed, the busy state left with the focus on the button.
    void EndTransfer(int button);
    // The link's failure: the progress dialog hidden, the failure message,
    // the dialog closed, the busy state left.
    void EndFailedTransfer(int focus);
    // Hands the listen port, the working folder and the password to the
    // link (the password is wiped then).
    void PrepareLink(std::string& password);
    // Points the next import at the file that the link received under the
    // name (CUnitLink::ReceivedFilePath); at no file when none was received.
    void SetReceivedFileLocation(const char* name);
    CUnitLink& Link();

    IMainDialogView& m_view;
    int m_memoryChoice;
    int m_unitPort;
    int m_listenPort;
};
