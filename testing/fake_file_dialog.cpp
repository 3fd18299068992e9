/*
 * Replays queued answers, oldest first, and logs each request even when the script is empty.
 */
#include "testing/fake_file_dialog.h"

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
    // An empty entry keeps its place among the paths, so a cancel can fall between two choices.
    m_script.emplace_back(std::nullopt);
}

std::vector<FileDialogRequest> FakeFileDialog::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}
