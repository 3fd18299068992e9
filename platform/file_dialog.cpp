/*
 * Sends each request for a file to the installed dialog; the built-in one answers as if the user
 * had cancelled.
 */
#include "platform/file_dialog.h"

#include <atomic>

namespace {

class CancellingFileDialog : public IFileDialog {
public:
    std::optional<std::string> Choose(const FileDialogRequest&) override { return std::nullopt; }
};

CancellingFileDialog g_cancellingFileDialog;
std::atomic<IFileDialog*> g_fileDialog{&g_cancellingFileDialog};

}  // namespace

std::optional<std::string> ChooseFile(const FileDialogRequest& request) { return g_fileDialog.load()->Choose(request); }

IFileDialog* SetFileDialog(IFileDialog* implementation) {
    IFileDialog* previous = g_fileDialog.exchange(implementation ? implementation : &g_cancellingFileDialog);
    // The default is reported as null, so handing the result back to SetFileDialog restores it.
    return previous == &g_cancellingFileDialog ? nullptr : previous;
}
