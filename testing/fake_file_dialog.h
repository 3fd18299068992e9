// A file dialog that records every request and answers the scripted paths
// in order, then Cancel.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialog.h"

class FakeFileDialog : public IFileDialog {
public:
    std::optional<std::string> Choose(const FileDialogRequest& request) override;

    void Answer(const std::string& path);
    void AnswerCancel();
    std::vector<FileDialogRequest> Requests() const;

private:
    mutable std::mutex m_mutex;
    std::vector<FileDialogRequest> m_requests;
    std::deque<std::optional<std::string>> m_script;
};
