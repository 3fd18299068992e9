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
    return previous == &g_cancellingFileDialog ? nullptr : previous;
}

std::optional<std::string> FakeFileDialog::Choose(const FileDialogRequest& request) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    if (m_script.empty()) return std::nullopt;
    std::optional<std::string> answer = m_script.front();
    m_script.pop_front();
    return answer;
}

void FakeFileDialog::Answer(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_script.emplace_back(path);
}

void FakeFileDialog::AnswerCancel() {
    std::lock_guard lock(m_mutex);
    m_script.emplace_back(std::nullopt);
}

std::vector<FileDialogRequest> FakeFileDialog::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}
