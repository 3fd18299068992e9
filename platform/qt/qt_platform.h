// The Qt user interface behind the platform seams: message boxes, the
// message pump, the pauses of the user-interface thread, the wait cursor and
// the file dialogs.
#pragma once

#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_message_box.h"
#include "platform/time_seam.h"
#include "platform/wait_cursor.h"

// Pauses: on the user-interface thread the event loop keeps running until
// the time has passed, so that the windows stay painted and posted messages
// are handled; on any other thread a plain sleep. The pump pass is the hook
// of the real seam.
class QtTimeSeam : public RealTimeSeam {
public:
    void Sleep(uint32_t milliseconds) override;
};

// The wait cursor as Qt's override cursor; the arrow removes every override.
class QtWaitCursor : public IWaitCursor {
public:
    void Set(bool wait) override;
};

// One pass of the message pump: the queued messages of every bound window,
// then Qt's pending events once. Does nothing off the user-interface thread.
void QtPumpPass();

// Installs the Qt implementations for the lifetime of the object and puts
// the previous ones back afterwards. Built on the user-interface thread once
// the QApplication exists.
class QtPlatformLayer {
public:
    QtPlatformLayer();
    ~QtPlatformLayer();
    QtPlatformLayer(const QtPlatformLayer&) = delete;
    QtPlatformLayer& operator=(const QtPlatformLayer&) = delete;

    // The message box in use, for setting its error dialog.
    QtMessageBox& MessageBox() { return m_messageBox; }

private:
    QtMessageBox m_messageBox;
    QtTimeSeam m_timeSeam;
    QtWaitCursor m_waitCursor;
    QtFileDialog m_fileDialog;
    IMessageBox* m_previousMessageBox;
    ITimeSeam* m_previousTimeSeam;
    IWaitCursor* m_previousWaitCursor;
    IFileDialog* m_previousFileDialog;
};
