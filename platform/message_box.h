// Message boxes: one call that shows a text with a caption, buttons and an
// icon, owned by a window, and answers which button was pressed.
//
// The implementation is process-wide and replaceable: the user interface
// installs the one that shows a real dialog; until then the default answers
// the default button without showing anything. The tests install
// testing/fake_message_box.h.
//
// No thread shows a message while it holds the image lock (ImageLock):
// a message waits for the user, and the user-interface thread may itself be
// waiting for the lock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scoped_seam.h"
#include "platform/texts.h"
#include "platform/window_registry.h"

// Buttons (the low four bits of `buttons`).
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
// Which button is the default one, or-ed into `buttons`; the first otherwise.
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;

// Icons.
constexpr uint32_t MB_ICONNONE = 0x00;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The caption of every failure message, ERROR_CAPTION, is a text of the
// platform layer (platform/texts.h).

// The answer that pressing Enter would give: the default button of the set.
int DefaultMessageBoxAnswer(uint32_t buttons);

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Text and caption are Shift_JIS. Returns one of the ID* answers.
    virtual int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
                     uint32_t icon) = 0;
    // The error dialog of a thread that has no window to own a message box.
    // By default a box without owner, caption ERROR_CAPTION, OK and the
    // warning icon, through Show. Returns IDOK.
    virtual int ShowDialog(const std::string& text);
};

// Shows a message box through the installed implementation. Safe to call
// from any thread.
int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
                   uint32_t icon);

// Shows the error dialog with the text (Shift_JIS) through the installed
// implementation. Safe to call from any thread.
int ShowMessageDialog(const std::string& text);

// Installs an implementation (nullptr restores the default) and returns the
// one installed before. The caller keeps ownership.
IMessageBox* SetMessageBox(IMessageBox* implementation);

// Answers the default button and shows nothing.
class SilentMessageBox : public IMessageBox {
public:
    int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
             uint32_t icon) override;
};

// Installs an implementation for the lifetime of the object and puts the
// previous one back afterwards.
using ScopedMessageBox = ScopedSeam<IMessageBox*, SetMessageBox>;
