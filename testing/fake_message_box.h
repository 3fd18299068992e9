// A message box that records every call and answers the scripted answers in
// order, then the default button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/window_registry.h"

class FakeMessageBox : public IMessageBox {
public:
    struct Call {
        WindowHandle owner;
        std::string text;
        std::string caption;
        uint32_t buttons;
        uint32_t icon;
    };

    int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
             uint32_t icon) override;

    void Answer(int answer);
    std::vector<Call> Calls() const;
    // The calls recorded so far, which are forgotten (the script stays).
    std::vector<Call> TakeCalls();
    size_t CallCount() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::deque<int> m_script;
};
