// The open and save dialogs shown with Qt: its own (non-native) file dialog,
// so that it looks the same everywhere and tests can drive it, owned by the
// dialog in front (DialogOwner). The save dialog asks before it replaces a
// file. Its detail view writes sizes, kinds and dates in Japanese, and the
// dialog opens wide enough to show them and the side bar's names whole.
#pragma once

#include "platform/file_dialog.h"

class QFileDialog;

class QtFileDialog : public IFileDialog {
public:
    // Runs the dialog modally on the user-interface thread; from any other
    // thread the caller waits for it.
    std::optional<std::string> Choose(const FileDialogRequest& request) override;
};

// Sets up a dialog for the request: title, filters, default suffix, mode;
// and its details in Japanese, its columns and size fitted when it is shown.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);
